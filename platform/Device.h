#pragma once
#include <QSize>
#include <QString>

// The device idiom the screens lay themselves out for. A desktop screen is a pad unless told otherwise.
class Device {
public:
    enum class Idiom { Phone, Pad };
    static Idiom idiom();
    static bool isPad() { return idiom() == Idiom::Pad; }
    static void setIdiom(Idiom idiom);
    // "phone" or "pad"; anything else leaves the idiom unchanged and answers false.
    static bool setIdiomFromName(const QString& name);
    // The least size of the app's window in the idiom: every scene still shows and reaches all its controls.
    static QSize minimumWindowSize();
};

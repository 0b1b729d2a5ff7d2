#pragma once
#include <QString>

// App-event reporting of the social network: an application id and activation reports.
// Activations are counted in the settings store and sent to the host of the setting "AppEventsHost", if any.
class AppEvents {
public:
    static void setApplicationId(const QString& applicationId);
    static QString applicationId();
    static void activateApp();
    static qint64 activationCount();
};

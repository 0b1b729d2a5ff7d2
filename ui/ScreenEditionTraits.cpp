/*
 * Holds one row of screen traits per edition. table builds a hash from edition code to a traits
 * struct, and each row starts from the struct's defaults and changes only the fields where that
 * edition differs. forEdition looks a code up and returns a default row for unknown codes. current
 * caches the row for the configuration's BaseProjectPrefix and rebuilds it when that value
 * changes.
 */
#include "ui/ScreenEditionTraits.h"

#include "app/KLConfigurator.h"

#include <QHash>

namespace {
using T = ScreenEditionTraits;

QHash<QString, T> table()
{
    QHash<QString, T> rows;
    // Fields left unset keep the struct's defaults. For example, GZ differs from them only in
    // using small flags.
    T dm;
    dm.installsVerticalSwipes = false;
    dm.textActionsOffer = T::TextActionsOffer::Sheet;
    dm.offeringActionsPlaysSound = false;
    dm.textActionPlaysSound = false;
    dm.sheetChoosesActiveSide = true;
    dm.sheetInSideColour = true;
    dm.clearRule = T::ClearRule::SideOfMainScene;
    rows.insert(QStringLiteral("DM"), dm);

    T qx;
    qx.swipeUpOpensKeyboard = false;
    qx.sideSwipesSwitchSides = false;
    qx.reportsSwapEvent = true;
    qx.handsColourToPicker = true;
    qx.sourcePickerListsTargetLanguages = true;
    qx.speaksAndTranslatesAfterChoice = true;
    qx.showsRecentLanguages = true;
    qx.marksVoicedLanguages = true;
    qx.textActionsOffer = T::TextActionsOffer::ShareSheet;
    qx.offeringActionsPlaysSound = false;
    rows.insert(QStringLiteral("QX"), qx);

    T wf;
    wf.translatesWhenPickerIsDone = true;
    wf.speechRowName = T::SpeechRowName::LocalizedCoreName;
    wf.sourceRowShowsName = true;
    wf.pickerStaysOpenWithSideButtons = true;
    wf.marksPickedRowInColour = true;
    rows.insert(QStringLiteral("WF"), wf);

    T jw;
    jw.speechRowName = T::SpeechRowName::NativeName;
    jw.usesSmallFlags = true;
    jw.textActionsOffer = T::TextActionsOffer::Bubble;
    rows.insert(QStringLiteral("JW"), jw);

    T hn;
    hn.textActionsOffer = T::TextActionsOffer::Bubble;
    rows.insert(QStringLiteral("HN"), hn);

    T gz;
    gz.usesSmallFlags = true;
    rows.insert(QStringLiteral("GZ"), gz);

    T yd;
    yd.hasPickerBackground = true;
    rows.insert(QStringLiteral("YD"), yd);

    T ze;
    ze.hasPickerBackground = true;
    ze.clearRule = T::ClearRule::ConfirmFirst;
    rows.insert(QStringLiteral("ZE"), ze);

    T py;
    py.textActionsOffer = T::TextActionsOffer::ShortSheet;
    py.hidesTextSizeButtonAtBound = true;
    rows.insert(QStringLiteral("PY"), py);
    return rows;
}
}

ScreenEditionTraits ScreenEditionTraits::forEdition(const QString& editionCode)
{
    // The table is built on the first call and shared by every later call.
    static const QHash<QString, T> rows = table();
    // An unknown or empty code gets a default-constructed row.
    return rows.value(editionCode, T());
}

const ScreenEditionTraits& ScreenEditionTraits::current()
{
    // The configuration can change between tests: the row follows the code it was read for.
    static QString code;
    static T row;
    const QString now = KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("BaseProjectPrefix"));
    // The null test forces the first read even when the value equals the empty initial code. After
    // a null value, the stored code becomes a non-null empty string, so the next identical read
    // compares equal and does not refresh.
    if (now != code || code.isNull()) {
        code = now.isNull() ? QStringLiteral("") : now;
        row = forEdition(now);
    }
    // The returned reference stays the same, but its contents change when the configured code
    // changes.
    return row;
}

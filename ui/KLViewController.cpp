/*
 * Binds the conversation screen's storyboard outlets and keeps a few rules shared by its two
 * scenes. awakeFromNib looks up each named child of the root view once, and later code reads the
 * outlets through guarded pointers that go null when a widget is destroyed. The root view's tag
 * separates the main scene from the editing scene, and the text-view sizing and cancelByKey both
 * choose their behaviour from it.
 */
#include "ui/KLViewController.h"

#include "config/KLConfigurator.h"

#include "model/KLLinguist.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Storyboard.h"

#include <algorithm>

namespace {
// Shared by every KLViewController instance, so what one scene sets another reads; it starts false
// for the process.
bool g_editingSceneVisited = false;
}

KLViewController::KLViewController(QObject* parent) : ViewController(parent) {}

KLViewController::~KLViewController()
{
    // An editing scene that ends without Done must not leave its observation behind.
    if (m_observesLinguist && m_linguist)
        m_linguist->removeObserversOwnedBy(this);
    stopObservingNotifications();
}

void KLViewController::registerClass()
{
    // Each scene whose customClass is KLViewController gets a fresh instance from this factory,
    // made without a parent.
    Storyboard::registerViewControllerClass(QStringLiteral("KLViewController"), [] { return new KLViewController(); });
}

bool KLViewController::editingSceneVisited() { return g_editingSceneVisited; }
void KLViewController::setEditingSceneVisited(bool visited) { g_editingSceneVisited = visited; }

int KLViewController::sceneTag() const { return Outlets::tag(view()); }

void KLViewController::awakeFromNib()
{
    const QWidget* root = view();
// CONNECT(QTextEdit, txtL1) expands to m_txtL1 = Outlets::find<QTextEdit>(root, "txtL1"), so each
// outlet's member name must equal the widget's name in the storyboard.
#define CONNECT(Type, name) m_##name = Outlets::find<Type>(root, #name)
    CONNECT(QTextEdit, txtL1);
    CONNECT(QTextEdit, txtL2);
    CONNECT(QAbstractButton, btnListen);
    CONNECT(QAbstractButton, btnListenInAccessory);
    CONNECT(QAbstractButton, btnCancelListening);
    CONNECT(QAbstractButton, btnStopListening);
    CONNECT(QAbstractButton, btnTranslate);
    CONNECT(QAbstractButton, btnTranslateInAccessory);
    CONNECT(QAbstractButton, btnClearInAccessory);
    CONNECT(QAbstractButton, btnSpeak);
    CONNECT(QAbstractButton, btnShowTextActions);
    CONNECT(QAbstractButton, btnDone);
    CONNECT(QAbstractButton, btnCancel);
    CONNECT(QAbstractButton, btnSettings);
    CONNECT(QAbstractButton, btnRate);
    CONNECT(QAbstractButton, btnTextSizeUp);
    CONNECT(QAbstractButton, btnTextSizeDown);
    CONNECT(QAbstractButton, btnSwap);
    CONNECT(QAbstractButton, btnL1Flag);
    CONNECT(QAbstractButton, btnL2Flag);
    CONNECT(QAbstractButton, btnL1Name);
    CONNECT(QAbstractButton, btnL2Name);
    CONNECT(QLabel, lblNotification);
    CONNECT(QLabel, lblNotificationInAccessory);
    CONNECT(QLabel, lblSpeak);
    CONNECT(QLabel, lblTranslate);
    CONNECT(QLabel, lblEmail);
    CONNECT(QLabel, lblCopy);
    CONNECT(QLabel, lblSMS);
    CONNECT(QLabel, lblMore);
    CONNECT(QLabel, lblPrint);
    CONNECT(QLabel, lblMoreApps);
    CONNECT(SegmentedControl, languageSwitcher);
    CONNECT(ChatTableView, tblMessages);
    CONNECT(QWidget, textActionsView);
    CONNECT(QWidget, inputAccessoryView);
    CONNECT(QLabel, imgInputAccessoryBackground);
    CONNECT(QLabel, imgBackground);
    CONNECT(QWidget, viewTextSizeButtons);
    CONNECT(QWidget, viewContainer);
    CONNECT(QLabel, startRectImage);
    CONNECT(QLabel, endRectImage);
    CONNECT(QWidget, viewHeader);
    CONNECT(QWidget, viewHelper);
#undef CONNECT
    // The main scene's text views hide while a translation animates over them: their panels keep their shape
    // meanwhile. In the editing scene the side shown takes the whole scene.
    for (QTextEdit* text : {m_txtL1.data(), m_txtL2.data()}) {
        // Checked inside the loop, so outside the main scene the first pass already leaves and
        // neither view's policy changes.
        if (sceneTag() != MainScene)
            break;
        if (!text)
            continue;
        QSizePolicy policy = text->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        text->setSizePolicy(policy);
    }
    // The outlet collection: image views named volumeUnit…, in the order of their tags.
    m_volumeUnits.clear();
    if (root) {
        QList<QLabel*> units;
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->objectName().startsWith(QLatin1String("volumeUnit")))
                units << label;
        // Sorts by tag, and stable_sort keeps findChildren's order among equal tags: tags 3, 1, 2
        // come out 1, 2, 3.
        std::stable_sort(units.begin(), units.end(),
                         [](QLabel* a, QLabel* b) { return Outlets::tag(a) < Outlets::tag(b); });
        for (QLabel* unit : units)
            m_volumeUnits << unit;
    }
}

QList<QLabel*> KLViewController::volumeUnits() const
{
    QList<QLabel*> units;
    // Leaves out units destroyed since awakeFromNib, so callers get only live labels.
    for (const auto& unit : m_volumeUnits)
        if (unit)
            units << unit.data();
    return units;
}

bool KLViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation != InterfaceOrientation::PortraitUpsideDown;
}

bool KLViewController::cancelByKey()
{
    // The editing scene cancels its edit; every other tag falls to the dictation's cancel button.
    QAbstractButton* cancel = sceneTag() == EditingScene ? m_btnCancel.data() : m_btnCancelListening.data();
    // A hidden, disabled or absent button means there is nothing to cancel now, and the false
    // tells the caller the key did nothing.
    if (!cancel || !cancel->isVisible() || !cancel->isEnabled())
        return false;
    // click() emits the button's signals, so the cancel runs through the same connected action as
    // a tap.
    cancel->click();
    return true;
}

KLConfigurator* KLViewController::configuratorInUse() const
{
    return m_configurator ? m_configurator : KLConfigurator::sharedInstance();
}

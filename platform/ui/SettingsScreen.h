#pragma once
#include "platform/ui/SettingsSchema.h"
#include "platform/ui/ViewController.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QString>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SettingsScreen;

// What the settings screen asks of and tells the screen that opened it. Every operation is optional.
class SettingsScreenDelegate {
public:
    virtual ~SettingsScreenDelegate() = default;
    // Done was pressed, after the values were saved.
    virtual void settingsViewControllerDidEnd(SettingsScreen*) {}
    // The header of a section: its height (0: the default) and its view (null: the section title).
    virtual double settingsHeaderHeight(SettingsScreen*, QWidget* /*tableView*/, int /*section*/) { return 0; }
    virtual QWidget* settingsHeaderView(SettingsScreen*, QWidget* /*tableView*/, int /*section*/) { return nullptr; }
    // A button row was pressed.
    virtual void settingsButtonTapped(SettingsScreen*, const QString& /*buttonKey*/) {}
    // Whether a button row can do anything; one that cannot shows disabled.
    virtual bool settingsButtonEnabled(SettingsScreen*, const QString& /*buttonKey*/) { return true; }
};

// The settings screen: its rows come from a settings schema and edit the user-defaults store. Switches,
// sliders, choices and text fields write their key as they change; secure fields go to the secret store,
// never to the settings file. Done saves what is still being edited and reports the end to the delegate.
class SettingsScreen : public ViewController {
    Q_OBJECT
public:
    explicit SettingsScreen(QObject* parent = nullptr);
    // Lets the storyboard make this class for scenes whose customClass names it.
    static void registerClass();

    void awakeFromNib() override;
    void viewDidLoad() override;

    // The schema shown; the bundle's unless set before the screen loads.
    void setSchema(const SettingsSchema& schema);
    const SettingsSchema& schema() const { return m_schema; }

    void setDelegate(SettingsScreenDelegate* delegate, QObject* owner);
    SettingsScreenDelegate* delegate() const { return m_delegateOwner ? m_delegate : nullptr; }
    void setShowDoneButton(bool show);
    void setTitle(const QString& title);
    QString title() const;
    // Entries with these keys are not shown; an empty set shows every entry.
    void setHiddenKeys(const QSet<QString>& keys);
    const QSet<QString>& hiddenKeys() const { return m_hiddenKeys; }

    // The scrolling list of sections, and the view that lies behind it, filling it.
    QScrollArea* tableView() const { return m_tableView; }
    void setBackgroundView(QWidget* view);
    QWidget* backgroundView() const { return m_backgroundView; }

    int numberOfSections() const { return int(m_schema.sections().size()); }
    QString keyForSection(int section) const;
    QString titleForSection(int section) const;
    // The widget that edits or runs an entry (a switch, slider, combo box, line edit or button), or null when
    // the entry is hidden or unknown.
    QWidget* editorForKey(const QString& key) const;

    // Builds the rows again from the schema, the hidden keys and the delegate's headers.
    void reload();
    // Saves what is being edited (the secure fields included) and reports the end.
    void done();
    // Escape and Return both end the settings as Done does: every value is kept as it changes.
    bool cancelByKey() override;
    bool performDefaultByKey() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeEditor(const SettingsEntry& entry);
    QWidget* makeHeader(int section);
    void guardWheel(QWidget* control);
    // Escape on a choice's open list closes that list only.
    bool closeOpenList(QObject* watched, QEvent* event);
    void saveSecureEntries();
    static void showSecretStoreMissing(QLineEdit* field);

    SettingsSchema m_schema;
    bool m_schemaSet = false;
    SettingsScreenDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateOwner;
    QSet<QString> m_hiddenKeys;
    QPointer<QLabel> m_title;
    QPointer<QAbstractButton> m_doneButton;
    QPointer<QScrollArea> m_tableView;
    QPointer<QWidget> m_backgroundView;
    QPointer<QWidget> m_rows;
    QHash<QString, QPointer<QWidget>> m_editors;
    // Secure fields whose text the user changed since it was read.
    QSet<QString> m_changedSecrets;
};

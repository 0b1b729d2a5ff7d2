#include "platform/ui/SettingsScreen.h"

#include "platform/Log.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/ui/PlainText.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kDefaultHeaderHeight = 32;

QVariant storedOrDefault(const SettingsEntry& entry)
{
    const QVariant stored = UserDefaults::standard().objectForKey(entry.key);
    return stored.isValid() ? stored : entry.defaultValue;
}

// A row's title, shown as written, as the row's own controls show theirs; none for an empty title.
QLabel* rowLabel(const QString& title, QWidget* field)
{
    if (title.isEmpty())
        return nullptr;
    QLabel* label = PlainText::label(title);
    label->setBuddy(field);
    return label;
}

// Values come back from the INI file as text: compare them as text.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool() && a.toString().isEmpty() == b.toString().isEmpty();
    bool aNumber = false, bNumber = false;
    const double x = a.toString().toDouble(&aNumber);
    const double y = b.toString().toDouble(&bNumber);
    if (aNumber && bNumber)
        return x == y;
    return a.toString() == b.toString();
}
}

SettingsScreen::SettingsScreen(QObject* parent) : ViewController(parent) {}

void SettingsScreen::registerClass()
{
    Storyboard::registerViewControllerClass(QStringLiteral("SettingsScreen"), [] { return new SettingsScreen(); });
}

void SettingsScreen::awakeFromNib()
{
    QWidget* root = view();
    if (!root)
        return;
    auto* layout = qobject_cast<QVBoxLayout*>(root->layout());
    if (!layout) {
        delete root->layout();
        layout = new QVBoxLayout(root);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The navigation bar: the title, and Done once asked for.
    auto* bar = new QWidget(root);
    bar->setObjectName(QStringLiteral("settingsBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 6, 8, 6);
    m_title = PlainText::label(QString(), bar);
    m_title->setObjectName(QStringLiteral("settingsTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    auto* doneButton = new QPushButton(tr("Done"), bar);
    doneButton->setObjectName(QStringLiteral("btnSettingsDone"));
    doneButton->hide();
    m_doneButton = doneButton;
    connect(doneButton, &QPushButton::clicked, this, &SettingsScreen::done);
    barLayout->addWidget(m_title, 1);
    barLayout->addWidget(doneButton);
    layout->addWidget(bar);

    m_tableView = new QScrollArea(root);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setWidgetResizable(true);
    // Tab goes from row to row, and the list scrolls to the row it reaches: the list itself takes no focus.
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setFrameShape(QFrame::NoFrame);
    // Rows wrap to the screen's width; only the length scrolls.
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->installEventFilter(this);
    m_tableView->viewport()->installEventFilter(this);
    // The list paints its whole area itself at every scroll position: nothing of the window below it (or, in a
    // translucent popover without a compositor, nothing at all) shows through between the rows.
    m_tableView->viewport()->setAutoFillBackground(true);
    layout->addWidget(m_tableView, 1);

    // The button rows and the sliders show the keyboard focus as a ring and their disabled state as faded; the
    // other controls draw both themselves.
    root->setStyleSheet(QStringLiteral(
        "#settingsRows QPushButton { border: 2px solid transparent; border-radius: 8px; padding: 4px 10px; }"
        "#settingsRows QPushButton:focus, #settingsRows QSlider:focus { border-color: #0895ff; }"
        "#settingsRows QPushButton:disabled { color: #9aa5b1; }"
        "#settingsRows QSlider { border: 2px solid transparent; border-radius: 6px; }"
        "#settingsRows QSlider:disabled { background: rgba(127, 140, 153, 0.18); }"));
}

void SettingsScreen::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (!m_schemaSet)
        m_schema = SettingsSchema::bundled();
    reload();
}

void SettingsScreen::setSchema(const SettingsSchema& schema)
{
    m_schema = schema;
    m_schemaSet = true;
    if (isViewLoaded())
        reload();
}

void SettingsScreen::setDelegate(SettingsScreenDelegate* delegate, QObject* owner)
{
    m_delegate = delegate;
    m_delegateOwner = owner;
}

void SettingsScreen::setShowDoneButton(bool show)
{
    if (m_doneButton)
        m_doneButton->setVisible(show);
}

void SettingsScreen::setTitle(const QString& title)
{
    if (m_title)
        m_title->setText(title);
}

QString SettingsScreen::title() const { return m_title ? m_title->text() : QString(); }

void SettingsScreen::setHiddenKeys(const QSet<QString>& keys)
{
    m_hiddenKeys = keys;
    if (isViewLoaded())
        reload();
}

void SettingsScreen::setBackgroundView(QWidget* view)
{
    if (m_backgroundView && m_backgroundView != view)
        m_backgroundView->deleteLater();
    m_backgroundView = view;
    if (!view || !m_tableView)
        return;
    // Behind the rows, inside the list's own area, where it stays while the rows scroll over it.
    view->setParent(m_tableView->viewport());
    view->setGeometry(m_tableView->viewport()->rect());
    view->lower();
    view->show();
}

bool SettingsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (closeOpenList(watched, event))
        return true;
    if (m_tableView && watched == m_tableView->viewport() && event->type() == QEvent::Resize && m_backgroundView)
        m_backgroundView->setGeometry(m_tableView->viewport()->rect());
    // A value control takes the wheel only once the user has clicked or tabbed into it; until then the wheel
    // scrolls the list, as it does anywhere else on it. A choice's open list scrolls itself.
    if (event->type() == QEvent::Wheel && m_tableView && watched != m_tableView && watched != m_tableView->viewport()
        && !qobject_cast<QAbstractItemView*>(watched)) {
        if (auto* control = qobject_cast<QWidget*>(watched); control && !control->hasFocus()) {
            QCoreApplication::sendEvent(m_tableView->viewport(), event);
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

bool SettingsScreen::closeOpenList(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* list = qobject_cast<QAbstractItemView*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!list || !list->isVisible() || !key->matches(QKeySequence::Cancel))
        return false;
    // Left to itself, the list closes while the key is still being matched against shortcuts, and the key then
    // goes on to whatever holds the focus beneath: the settings, which Escape ends. So the list claims the key
    // first and closes on the key press itself.
    key->accept();
    if (event->type() == QEvent::KeyPress)
        for (QWidget* w = list->parentWidget(); w; w = w->parentWidget())
            if (auto* choice = qobject_cast<QComboBox*>(w)) {
                choice->hidePopup();
                break;
            }
    return true;
}

bool SettingsScreen::cancelByKey()
{
    done();
    return true;
}

bool SettingsScreen::performDefaultByKey()
{
    done();
    return true;
}

void SettingsScreen::guardWheel(QWidget* control)
{
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
}

QString SettingsScreen::keyForSection(int section) const
{
    return section >= 0 && section < numberOfSections() ? m_schema.sections().at(section).key : QString();
}

QString SettingsScreen::titleForSection(int section) const
{
    return section >= 0 && section < numberOfSections() ? m_schema.sections().at(section).title : QString();
}

QWidget* SettingsScreen::editorForKey(const QString& key) const { return m_editors.value(key); }

void SettingsScreen::reload()
{
    if (!m_tableView)
        return;
    m_editors.clear();
    m_changedSecrets.clear();
    auto* rows = new QWidget();
    rows->setObjectName(QStringLiteral("settingsRows"));
    // The background view shows through the rows.
    rows->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(12, 0, 12, 12);
    layout->setSpacing(4);
    for (int s = 0; s < numberOfSections(); ++s) {
        const SettingsSection& section = m_schema.sections().at(s);
        layout->addWidget(makeHeader(s));
        auto* form = new QFormLayout();
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        // A narrow screen puts a field under its title rather than cut it off.
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
        for (const SettingsEntry& entry : section.entries) {
            if (m_hiddenKeys.contains(entry.key))
                continue;
            QWidget* editor = makeEditor(entry);
            editor->setObjectName(entry.key);
            m_editors.insert(entry.key, editor);
            if (entry.kind == SettingsEntry::Kind::Button || entry.kind == SettingsEntry::Kind::Switch)
                form->addRow(editor);
            else
                form->addRow(rowLabel(entry.title, editor), editor);
        }
        layout->addLayout(form);
    }
    layout->addStretch(1);
    m_tableView->setWidget(rows);
    m_rows = rows;
    if (m_backgroundView)
        m_backgroundView->lower();
}

QWidget* SettingsScreen::makeHeader(int section)
{
    SettingsScreenDelegate* d = delegate();
    QWidget* header = d ? d->settingsHeaderView(this, m_tableView, section) : nullptr;
    const double height = d ? d->settingsHeaderHeight(this, m_tableView, section) : 0;
    // A height of its own only for a header view the delegate gave.
    const bool ownHeight = header && height > 0;
    if (!header) {
        auto* label = PlainText::label(titleForSection(section));
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        header = label;
    }
    header->setObjectName(QStringLiteral("settingsHeader%1").arg(section));
    header->setFixedHeight(ownHeight ? int(std::lround(height)) : kDefaultHeaderHeight);
    return header;
}

QWidget* SettingsScreen::makeEditor(const SettingsEntry& entry)
{
    UserDefaults& defaults = UserDefaults::standard();
    const QVariant value = storedOrDefault(entry);
    const QString key = entry.key;
    switch (entry.kind) {
    case SettingsEntry::Kind::Switch: {
        auto* box = new QCheckBox(entry.title);
        box->setChecked(sameValue(value, entry.onValue));
        connect(box, &QCheckBox::toggled, this, [key, on = entry.onValue, off = entry.offValue](bool checked) {
            UserDefaults::standard().setObject(key, checked ? on : off);
        });
        return box;
    }
    case SettingsEntry::Kind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal);
        const int steps = int(std::lround((entry.maximum - entry.minimum) / entry.step));
        slider->setRange(0, steps);
        const double current = value.toDouble();
        slider->setValue(std::clamp(int(std::lround((current - entry.minimum) / entry.step)), 0, steps));
        connect(slider, &QSlider::valueChanged, this, [key, min = entry.minimum, step = entry.step](int position) {
            // Rounded to the step, so 0.1 steps store 0.3, not 0.30000000000000004.
            const double stored = std::round((min + position * step) * 1e6) / 1e6;
            UserDefaults::standard().setDouble(key, stored);
        });
        guardWheel(slider);
        return slider;
    }
    case SettingsEntry::Kind::Choice: {
        auto* combo = new QComboBox();
        combo->addItems(entry.titles);
        int index = 0;
        for (int i = 0; i < entry.values.size(); ++i)
            if (sameValue(value, entry.values.at(i)))
                index = i;
        combo->setCurrentIndex(index);
        connect(combo, &QComboBox::currentIndexChanged, this, [key, values = entry.values](int i) {
            if (i >= 0 && i < values.size())
                UserDefaults::standard().setObject(key, values.at(i));
        });
        guardWheel(combo);
        combo->view()->installEventFilter(this);
        return combo;
    }
    case SettingsEntry::Kind::Text: {
        auto* field = new QLineEdit(value.toString());
        connect(field, &QLineEdit::textEdited, this,
                [key](const QString& text) { UserDefaults::standard().setObject(key, text); });
        return field;
    }
    case SettingsEntry::Kind::SecureText: {
        auto* field = new QLineEdit();
        field->setEchoMode(QLineEdit::Password);
        field->setEnabled(false);
        field->setPlaceholderText(tr("Reading the secret store…"));
        // A password left in the settings file by an older version does not stay there in the clear.
        if (defaults.hasKey(key))
            defaults.removeObjectForKey(key);
        QPointer<QLineEdit> guard(field);
        SecretStore::read(key, field, [this, guard, key](SecretStore::Status status, const QString& secret) {
            if (!guard)
                return;
            if (status == SecretStore::Status::Unavailable) {
                showSecretStoreMissing(guard);
                return;
            }
            guard->setText(secret);
            guard->setPlaceholderText(QString());
            guard->setEnabled(true);
            connect(guard, &QLineEdit::textEdited, this, [this, key] { m_changedSecrets.insert(key); });
        });
        return field;
    }
    case SettingsEntry::Kind::Button: {
        auto* button = new QPushButton(entry.title);
        button->setFlat(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setCursor(Qt::PointingHandCursor);
        if (SettingsScreenDelegate* d = delegate())
            button->setEnabled(d->settingsButtonEnabled(this, key));
        connect(button, &QPushButton::clicked, this, [this, key] {
            if (SettingsScreenDelegate* d = delegate())
                d->settingsButtonTapped(this, key);
        });
        return button;
    }
    }
    return new QWidget();
}

void SettingsScreen::showSecretStoreMissing(QLineEdit* field)
{
    field->clear();
    field->setEnabled(false);
    field->setPlaceholderText(QObject::tr("No secret store running: not saved"));
    field->setToolTip(field->placeholderText());
}

void SettingsScreen::saveSecureEntries()
{
    for (const QString& key : std::as_const(m_changedSecrets)) {
        auto* field = qobject_cast<QLineEdit*>(m_editors.value(key));
        if (!field)
            continue;
        QPointer<QLineEdit> guard(field);
        // The store answers later; the secret goes to it whether or not this screen is still open.
        SecretStore::write(key, field->text(), QCoreApplication::instance(), [guard](SecretStore::Status status) {
            if (status == SecretStore::Status::Unavailable && guard)
                showSecretStoreMissing(guard);
        });
    }
    m_changedSecrets.clear();
}

void SettingsScreen::done()
{
    // A text field being edited has written its text already; the secure ones are written now.
    saveSecureEntries();
    UserDefaults::standard().synchronize();
    if (SettingsScreenDelegate* d = delegate())
        d->settingsViewControllerDidEnd(this);
    else
        dismissViewControllerAnimated(true);
}

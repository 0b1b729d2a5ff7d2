// The picker's set-up, its table (sections, rows, marks, colours) and the keyboard.
#include "ui/KLLanguageTableViewController.h"

#include "config/Edition.h"
#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "model/KLLanguage.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/ui/Images.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextFitting.h"
#include "ui/EditionImages.h"
#include "ui/KLLanguageTableCell.h"
#include "ui/LanguageTableModel.h"

#include <QKeyEvent>

namespace {
// The kQX colours serve editions that show recent languages or tint with the chosen colour; the
// kWF colours serve the side-button picker.
const QColor kQXDefaultColor = QColor::fromRgbF(1.0, 0.314, 0.314, 1.0);
const QColor kQXRowText = QColor::fromRgbF(0.345, 0.349, 0.357, 1.0);
const QColor kWFSourceColor = QColor::fromRgbF(0.235, 0.675, 0.71, 1.0);
const QColor kWFOtherColor = QColor::fromRgbF(0.961, 0.584, 0.0, 1.0);
const QColor kWFRowText = QColor::fromRgbF(0.502, 0.51, 0.522, 1.0);
}

KLLanguageTableViewController::KLLanguageTableViewController(QObject* parent) : ViewController(parent) {}

KLLanguageTableViewController::~KLLanguageTableViewController() = default;

void KLLanguageTableViewController::registerClass()
{
    Storyboard::registerViewControllerClass(QStringLiteral("KLLanguageTableViewController"),
                                            [] { return new KLLanguageTableViewController(); });
}

// Before the nib is loaded the label is null: the title is stored and applied in viewDidLoad.
void KLLanguageTableViewController::setTitle(const QString& title)
{
    m_title = title;
    if (m_lblTitle)
        m_lblTitle->setText(title);
}

KLLanguageTableViewControllerDelegate* KLLanguageTableViewController::delegate() const
{
    // A delegate that is a QObject and has gone reads as absent.
    return m_delegateIsObject && !m_delegateObject ? nullptr : m_delegate;
}

void KLLanguageTableViewController::setDelegate(KLLanguageTableViewControllerDelegate* delegate)
{
    m_delegate = delegate;
    // m_delegateIsObject records whether the delegate was a QObject. m_delegateObject alone cannot
    // tell a deleted QObject delegate from one that never existed.
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

QColor KLLanguageTableViewController::color()
{
    // In the side-button edition the colour follows the side: the source colour in mode 3, the
    // other colour in any other mode. Elsewhere the stored colour is returned.
    if (EditionTraits::current().pickerStaysOpenWithSideButtons)
        m_color = m_languageViewMode == 3 ? kWFSourceColor : kWFOtherColor;
    return m_color;
}

void KLLanguageTableViewController::awakeFromNib()
{
    const QWidget* root = view();
    // Outlets missing from the view stay null; later uses check them before touching them.
    m_btnCancel = Outlets::find<QAbstractButton>(root, "btnCancel");
    m_searchBar = Outlets::find<QLineEdit>(root, "searchBar");
    m_tableView = Outlets::find<QListView>(root, "tableView");
    m_btnDone = Outlets::find<QAbstractButton>(root, "btnDone");
    m_btnL1Flag = Outlets::find<QAbstractButton>(root, "btnL1Flag");
    m_btnL2Flag = Outlets::find<QAbstractButton>(root, "btnL2Flag");
    m_btnAutoDetect = Outlets::find<QAbstractButton>(root, "btnAutoDetect");
    m_lblTitle = Outlets::find<QLabel>(root, "lblTitle");
    // A title set before this point is kept. Only a null title, one never set, takes the label's
    // own text.
    if (m_lblTitle && m_title.isNull())
        m_title = m_lblTitle->text();
}

void KLLanguageTableViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The shared instances are only taken here. rowName and autoDetectLanguage fall back to the
    // shared configurator themselves when it is still null.
    m_configurator = KLConfigurator::sharedInstance();
    m_linguist = KLLinguist::sharedInstance();
    m_nodeManager = KLNodeManager::sharedInstance();
    m_filteredLanguages = m_languages;
    m_isFiltered = false;

    const auto l = [this](const char* key) { return m_configurator->localize(QLatin1String(key)); };
    if (m_btnCancel)
        m_btnCancel->setText(l("Cancel"));
    if (m_searchBar)
        m_searchBar->setPlaceholderText(l("SearchLanguages"));
    if (m_btnDone) {
        m_btnDone->setText(l("Done"));
        // The font is fitted after the text is set, because the fit depends on the localized text.
        TextFitting::adjustFontSizeToFitWidth(m_btnDone);
    }
    if (m_btnAutoDetect) {
        m_btnAutoDetect->setText(l("AutoDetect"));
        TextFitting::adjustFontSizeToFitWidth(m_btnAutoDetect);
    }
    if (m_lblTitle)
        m_lblTitle->setText(m_title);

    const EditionTraits& traits = EditionTraits::current();
    if (traits.hasPickerBackground && view()) {
        const QString background = Images::path(m_configurator->valueForKey(QStringLiteral("ProjectPrefix"))
                                                + QStringLiteral("LanguageViewBackground"));
        if (!background.isEmpty())
            view()->setStyleSheet(
                view()->styleSheet()
                + QStringLiteral("#%1 { background-image: url(%2); }").arg(view()->objectName(), background));
    }
    // The side buttons and Done belong to the picker that stays open; elsewhere a choice closes it.
    for (QWidget* sideControl : std::initializer_list<QWidget*>{m_btnDone, m_btnL1Flag, m_btnL2Flag, m_btnAutoDetect})
        if (sideControl)
            sideControl->setVisible(traits.pickerStaysOpenWithSideButtons);
    // These codes are what done compares against when it reports a change.
    if (traits.pickerStaysOpenWithSideButtons) {
        const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
        m_codeOfL1 = node ? node->codeL1() : QString();
        m_codeOfL2 = node ? node->codeL2() : QString();
        if (m_btnL1Flag)
            m_btnL1Flag->setIcon(node && node->l1() ? imageNamed(node->l1()->code()) : QIcon());
        if (m_btnL2Flag)
            m_btnL2Flag->setIcon(node && node->l2() ? imageNamed(node->l2()->code()) : QIcon());
        // Auto-detection needs text to work on: the button is enabled only when text1 holds a
        // non-empty string.
        if (m_btnAutoDetect)
            m_btnAutoDetect->setEnabled(node && node->text1() && !node->text1()->isEmpty());
        // This is only the starting colour; color() recomputes it from the mode.
        m_color = kWFOtherColor;
    }

    if (m_tableView) {
        // The model is parented to the picker and the cell delegate to the table view.
        m_model = new LanguageTableModel(this);
        auto* cell = new KLLanguageTableCell(m_tableView);
        cell->setShowsVoiceMark(traits.marksVoicedLanguages);
        m_tableView->setItemDelegate(cell);
        m_tableView->setModel(m_model);
        // Sizes are not uniform because header and language rows differ in height. Mouse tracking
        // gives the delegate State_MouseOver for its hover tint.
        m_tableView->setUniformItemSizes(false);
        m_tableView->setMouseTracking(true);
    }
    connectControls();
    // Runs after the model exists, so the first reload fills the table and sets the current row.
    reloadData();
}

void KLLanguageTableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (!EditionTraits::current().tintsWithChosenColor)
        return;
    // The default tint applies only if no colour was set before the view appeared.
    if (!m_color.isValid())
        m_color = kQXDefaultColor;
    if (m_searchBar)
        m_searchBar->setStyleSheet(
            QStringLiteral("QLineEdit { border: 2px solid %1; border-radius: 6px; }").arg(m_color.name()));
}

void KLLanguageTableViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Typing goes to the search at once.
    if (m_searchBar) {
        m_searchBar->activateWindow();
        m_searchBar->setFocus(Qt::PopupFocusReason);
    }
}

void KLLanguageTableViewController::connectControls()
{
    if (m_searchBar) {
        m_searchBar->setClearButtonEnabled(true);
        connect(m_searchBar, &QLineEdit::textChanged, this, &KLLanguageTableViewController::searchBarTextDidChange);
        // The filter routes this control's keys through eventFilter.
        m_searchBar->installEventFilter(this);
    }
    if (m_tableView) {
        // Header rows are not selectable and are ignored. The section and row roles map the flat
        // index back to the picker's sections.
        connect(m_tableView, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            if (index.flags() & Qt::ItemIsSelectable)
                didSelectRow(index.data(LanguageTableModel::SectionRole).toInt(),
                             index.data(LanguageTableModel::RowInSectionRole).toInt());
        });
        m_tableView->installEventFilter(this);
    }
    // The Cancel button leaves the picker as the search's cancel does: no choice.
    if (m_btnCancel)
        connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { searchBarCancelButtonClicked(); });
    if (m_btnDone)
        connect(m_btnDone, &QAbstractButton::clicked, this, [this] { done(m_btnDone); });
    // Each lambda captures its own button, so languageButtonSelected reads that button's tag.
    for (QAbstractButton* side : {m_btnL1Flag.data(), m_btnL2Flag.data()})
        if (side)
            connect(side, &QAbstractButton::clicked, this, [this, side] { languageButtonSelected(side); });
    if (m_btnAutoDetect)
        connect(m_btnAutoDetect, &QAbstractButton::clicked, this, [this] { autoDetectLanguage(m_btnAutoDetect); });
}

bool KLLanguageTableViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are looked at: other events reach here while the controls are being destroyed.
    if (event->type() == QEvent::KeyPress && (watched == m_searchBar || watched == m_tableView)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            searchBarCancelButtonClicked();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            chooseCurrentRow();
            return true;
        case Qt::Key_Down:
            moveCurrentRow(1);
            return true;
        case Qt::Key_Up:
            moveCurrentRow(-1);
            return true;
        case Qt::Key_PageDown:
            moveCurrentRow(8);
            return true;
        case Qt::Key_PageUp:
            moveCurrentRow(-8);
            return true;
        default:
            // Typing in the list goes on in the search.
            if (watched == m_tableView && m_searchBar && !key->text().isEmpty() && key->text().at(0).isPrint()) {
                m_searchBar->setFocus();
                m_searchBar->insert(key->text());
                return true;
            }
            break;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void KLLanguageTableViewController::moveCurrentRow(int step)
{
    if (!m_tableView || !m_model || m_model->rowCount() == 0)
        return;
    const int count = m_model->rowCount();
    // Without a current row the start sits just outside the list in the direction of travel: −1
    // going down, so the first step lands on row 0, and count going up.
    int row = m_tableView->currentIndex().isValid() ? m_tableView->currentIndex().row() : (step > 0 ? -1 : count);
    const int direction = step > 0 ? 1 : -1;
    int remaining = std::abs(step);
    int candidate = row;
    // Header rows are passed over; the move stops at either end.
    for (int next = row + direction; next >= 0 && next < count && remaining > 0; next += direction) {
        if (m_model->flags(m_model->index(next)) & Qt::ItemIsSelectable) {
            candidate = next;
            --remaining;
        }
    }
    // With no selectable row in that direction, the current row stays as it is.
    if (candidate == row || candidate < 0 || candidate >= count)
        return;
    const QModelIndex index = m_model->index(candidate);
    m_tableView->setCurrentIndex(index);
    m_tableView->scrollTo(index);
}

// Returns true in every case: the key is always treated as handled.
bool KLLanguageTableViewController::cancelByKey()
{
    searchBarCancelButtonClicked();
    return true;
}

bool KLLanguageTableViewController::performDefaultByKey()
{
    chooseCurrentRow();
    return true;
}

void KLLanguageTableViewController::chooseCurrentRow()
{
    if (!m_tableView)
        return;
    const QModelIndex index = m_tableView->currentIndex();
    // With no current row, or a header as the current row, nothing is chosen.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsSelectable))
        return;
    didSelectRow(index.data(LanguageTableModel::SectionRole).toInt(),
                 index.data(LanguageTableModel::RowInSectionRole).toInt());
}

void KLLanguageTableViewController::selectFirstRow()
{
    if (!m_tableView || !m_model)
        return;
    QModelIndex target;
    // Searching: the first hit. Otherwise the picked language in the list of all languages.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        if (!(index.flags() & Qt::ItemIsSelectable))
            continue;
        // Without a search the loop runs to the end. If the picked language appears both among the
        // recent and among all languages, the later row, under all languages, wins.
        if (m_isFiltered) {
            target = index;
            break;
        }
        if (index.data(LanguageTableModel::IsMarkedRole).toBool())
            target = index;
    }
    if (target.isValid()) {
        m_tableView->setCurrentIndex(target);
        m_tableView->scrollTo(target, QAbstractItemView::PositionAtCenter);
    } else {
        // With no target the current row is cleared, so the next arrow key starts from an end.
        m_tableView->setCurrentIndex({});
        m_tableView->scrollToTop();
    }
}

void KLLanguageTableViewController::reloadData()
{
    // The recent codes are empty whenever the recent section is hidden, which includes any active
    // search.
    m_recentCodes = showsRecentSection() ? recentCodes() : QStringList();
    if (m_model)
        m_model->reload();
    selectFirstRow();
}

// ---- sections and rows

bool KLLanguageTableViewController::showsRecentSection() const
{
    return EditionTraits::current().showsRecentLanguages && !m_isFiltered;
}

QStringList KLLanguageTableViewController::recentCodes() const
{
    if (!m_linguist)
        return {};
    // A code the catalogue no longer holds has no language to show or to choose: its row is left out.
    QStringList codes;
    // The stored recent codes keep their order.
    for (const QString& code : m_linguist->recentLanguages())
        if (m_linguist->languageForLanguageCode(code))
            codes << code;
    return codes;
}

// With the recent section, section 0 holds the recent languages and section 1 all of them.
int KLLanguageTableViewController::numberOfSections() const { return showsRecentSection() ? 2 : 1; }

QString KLLanguageTableViewController::titleForHeaderInSection(int section) const
{
    if (!showsRecentSection() || !m_configurator)
        return QString();
    // Headers appear only with the recent section: section 0 gets "RecentLanguages" and any other
    // section "AllLanguages".
    return m_configurator->localize(section == 0 ? QStringLiteral("RecentLanguages") : QStringLiteral("AllLanguages"));
}

int KLLanguageTableViewController::numberOfRowsInSection(int section) const
{
    if (showsRecentSection() && section == 0)
        return static_cast<int>(m_recentCodes.size());
    // Any section other than the recent one reads the filtered list, so with a single section,
    // section 0 is the full or filtered list.
    return static_cast<int>(m_filteredLanguages.size());
}

KLLanguage* KLLanguageTableViewController::languageAt(int section, int row) const
{
    if (row < 0)
        return nullptr;
    // Recent rows resolve their code at each call. A row out of range or an unknown code gives
    // null, which didSelectRow ignores.
    if (showsRecentSection() && section == 0)
        return row < m_recentCodes.size() && m_linguist ? m_linguist->languageForLanguageCode(m_recentCodes.at(row))
                                                        : nullptr;
    return row < m_filteredLanguages.size() ? m_filteredLanguages.at(row) : nullptr;
}

QString KLLanguageTableViewController::rowName(const KLLanguage* language) const
{
    if (!language)
        return QString();
    const KLConfigurator* configurator = m_configurator ? m_configurator : KLConfigurator::sharedInstance();
    const EditionTraits& traits = EditionTraits::current();
    // In mode 1 the edition's speechRowName picks the form of the name. In mode 3 the edition may
    // show the full name. Other cases show the localized core name.
    if (m_languageViewMode == 1) {
        switch (traits.speechRowName) {
        case EditionTraits::SpeechRowName::NativeName:
            return language->nativeName();
        case EditionTraits::SpeechRowName::LocalizedCoreName:
            return configurator->localize(language->coreName());
        case EditionTraits::SpeechRowName::LocalizedName:
            return configurator->localize(language->name());
        }
    }
    if (m_languageViewMode == 3 && traits.sourceRowShowsFullName)
        return configurator->localize(language->name());
    return configurator->localize(language->coreName());
}

QIcon KLLanguageTableViewController::flagOf(const KLLanguage* language) const
{
    if (!language)
        return {};
    // An edition without small flags of its own shows the full-size ones, which ship.
    const QString small = QStringLiteral("Small") + language->code();
    // The small flag is used only when the edition has it as a file.
    if (EditionTraits::current().pickerUsesSmallFlags && !Images::path(Edition::code() + small).isEmpty())
        return Images::icon(Edition::code() + small);
    return imageNamed(language->code());
}

bool KLLanguageTableViewController::isMarked(const KLLanguage* language) const
{
    // Rows are compared by code, not by pointer, so the same language is marked in both sections.
    return language && m_pickedLanguage && language->code() == m_pickedLanguage->code();
}

QColor KLLanguageTableViewController::rowTextColor(int section, const KLLanguage* language)
{
    const EditionTraits& traits = EditionTraits::current();
    if (traits.showsRecentLanguages) {
        const QColor pickerColor = m_color.isValid() ? m_color : kQXDefaultColor;
        // With recent languages, only the marked row in the recent section takes the picker
        // colour. Every other row takes kQXRowText, including the same language under all
        // languages.
        return showsRecentSection() && section == 0 && isMarked(language) ? pickerColor : kQXRowText;
    }
    if (traits.marksPickedRowInColour)
        return isMarked(language) ? QColor(Qt::white) : kWFRowText;
    // An invalid colour means no colour of its own; KLLanguageTableCell paints an invalid
    // foreground in the palette's text colour.
    return {};
}

QIcon KLLanguageTableViewController::imageNamed(const QString& name) const
{
    // The name goes through EditionImages, so it gets the running edition's prefix and the shipped
    // edition's image as a fallback.
    return Images::icon(EditionImages::name(name));
}

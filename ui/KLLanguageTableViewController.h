#pragma once
#include "model/KLLinguist.h"
#include "model/KLNodeManager.h"
#include "platform/ui/ViewController.h"
#include "ui/KLLanguageTableViewControllerDelegate.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListView>
#include <QPointer>
#include <functional>

class KLConfigurator;
class KLLanguage;
class LanguageTableModel;

// The language picker: the catalogue languages of one of six modes with flag and name, the language in use
// marked, a search by the beginning of the names, and (per edition) the recent languages or the two sides'
// flag buttons with auto-detection. A choice sets the catalogue's pair, the current pair and the recent list.
//
// Modes: 1 speech language, 2 translation language, 3 source language, 4 target language, 5 and 6 the
// languages that can be both dictated and spoken for language 1 and language 2. Modes 1, 3 and 5 set language 1.
class KLLanguageTableViewController : public ViewController {
    Q_OBJECT
public:
    explicit KLLanguageTableViewController(QObject* parent = nullptr);
    ~KLLanguageTableViewController() override;
    static void registerClass();

    // ---- set by the opener before the view loads
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    int languageViewMode() const { return m_languageViewMode; }
    void setLanguageViewMode(int mode) { m_languageViewMode = mode; }
    KLLanguage* pickedLanguage() const { return m_pickedLanguage; }
    void setPickedLanguage(KLLanguage* language) { m_pickedLanguage = language; }
    QList<KLLanguage*> languages() const { return m_languages; }
    void setLanguages(const QList<KLLanguage*>& languages) { m_languages = languages; }
    KLLanguageTableViewControllerDelegate* delegate() const;
    void setDelegate(KLLanguageTableViewControllerDelegate* delegate);
    // The picker colour: in the edition whose picker switches sides it follows the mode at every read.
    QColor color();
    void setColor(const QColor& color) { m_color = color; }
    std::function<void(bool)> completionHandler() const { return m_completionHandler; }
    void setCompletionHandler(std::function<void(bool)> handler) { m_completionHandler = std::move(handler); }

    // ---- state
    QList<KLLanguage*> filteredLanguages() const { return m_filteredLanguages; }
    bool isFiltered() const { return m_isFiltered; }
    bool isSameLanguageSelected() const { return m_isSameLanguageSelected; }
    QString codeOfL1() const { return m_codeOfL1; }
    QString codeOfL2() const { return m_codeOfL2; }
    KLNodeManager* nodeManager() const { return m_nodeManager; }
    KLLinguist* linguist() const { return m_linguist; }

    // ---- life cycle
    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // Escape leaves the picker without a choice, Return picks the current row, wherever the focus is.
    bool cancelByKey() override;
    bool performDefaultByKey() override;

    // ---- the table: sections, rows, the row's language and look
    int numberOfSections() const;
    QString titleForHeaderInSection(int section) const;
    int numberOfRowsInSection(int section) const;
    // Null for a row that holds no language.
    KLLanguage* languageAt(int section, int row) const;
    QString rowName(const KLLanguage* language) const;
    QIcon flagOf(const KLLanguage* language) const;
    bool isMarked(const KLLanguage* language) const;
    // The text colour of a row; invalid where the edition keeps the view's own.
    QColor rowTextColor(int section, const KLLanguage* language);
    void reloadData();

    // ---- the user's actions
    void didSelectRow(int section, int row);
    void searchBarTextDidChange(const QString& text);
    void searchBarCancelButtonClicked();
    void done(QObject* sender);
    void languageButtonSelected(QObject* sender);
    void autoDetectLanguage(QObject* sender);
    void updateFlagsWithLanguage(const KLLanguage* language);
    // The bundle image named by the edition code followed by `name`.
    QIcon imageNamed(const QString& name) const;

    // ---- outlets
    QAbstractButton* btnCancel() const { return m_btnCancel; }
    QLineEdit* searchBar() const { return m_searchBar; }
    QListView* tableView() const { return m_tableView; }
    QAbstractButton* btnDone() const { return m_btnDone; }
    QAbstractButton* btnL1Flag() const { return m_btnL1Flag; }
    QAbstractButton* btnL2Flag() const { return m_btnL2Flag; }
    QAbstractButton* btnAutoDetect() const { return m_btnAutoDetect; }
    QLabel* lblTitle() const { return m_lblTitle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool setsLanguage1() const;
    bool showsRecentSection() const;
    QStringList recentCodes() const;
    void connectControls();
    void chooseCurrentRow();
    void moveCurrentRow(int step);
    void selectFirstRow();
    void setButtonBackground(QAbstractButton* button, const QString& name);

    QPointer<KLNodeManager> m_nodeManager;
    QString m_codeOfL1;
    QString m_codeOfL2;
    QList<KLLanguage*> m_languages;
    QList<KLLanguage*> m_filteredLanguages;
    KLLanguage* m_pickedLanguage = nullptr;
    int m_languageViewMode = 0;
    KLConfigurator* m_configurator = nullptr;
    QPointer<KLLinguist> m_linguist;
    KLLanguageTableViewControllerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject; // the delegate's lifetime, when it is a QObject
    bool m_delegateIsObject = false;
    bool m_isFiltered = false;
    QColor m_color;
    bool m_isSameLanguageSelected = false;
    std::function<void(bool)> m_completionHandler;
    QString m_title;
    // The recent codes as the table shows them, read once per reload (reading records the pair).
    mutable QStringList m_recentCodes;

    QPointer<QAbstractButton> m_btnCancel;
    QPointer<QLineEdit> m_searchBar;
    QPointer<QListView> m_tableView;
    QPointer<QAbstractButton> m_btnDone;
    QPointer<QAbstractButton> m_btnL1Flag;
    QPointer<QAbstractButton> m_btnL2Flag;
    QPointer<QAbstractButton> m_btnAutoDetect;
    QPointer<QLabel> m_lblTitle;
    LanguageTableModel* m_model = nullptr;
};

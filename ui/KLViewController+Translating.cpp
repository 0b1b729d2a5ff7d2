// Translating on the screen: the request, its answer into the current pair, a fresh pair, the target-language
// observation of the editing scene, the end of the editing scene, and showing the active side.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "config/Settings.h"
#include "model/KLLanguage.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "model/TextCleaning.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/outside/RatingPrompt.h"
#include "platform/ui/Animations.h"
#include "platform/ui/FlipTransition.h"
#include "platform/ui/GenieTransition.h"
#include "platform/ui/KeyboardHold.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Popover.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPalette>
#include <algorithm>
#include <tuple>
#include <utility>

namespace {
// A widget's frame in the coordinates of `target`; an empty rectangle for an absent widget.
QRect frameIn(const QWidget* target, const QWidget* widget)
{
    if (!target || !widget)
        return {};
    return QRect(target->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0))), widget->size());
}

std::optional<QString> textOf(const QTextEdit* view)
{
    return view ? std::optional<QString>(view->toPlainText()) : std::nullopt;
}

void setHidden(QWidget* widget, bool hidden)
{
    if (widget)
        widget->setHidden(hidden);
}

void setEnabled(QWidget* widget, bool enabled)
{
    if (widget)
        widget->setEnabled(enabled);
}

// The pair's two languages once its text has been translated from its active side.
std::pair<KLLanguage*, KLLanguage*> conversationLanguages(const KLNode* pair)
{
    const bool fromL2 = pair->activeLanguage() && pair->activeLanguage() == pair->l2();
    return fromL2 ? std::pair(pair->l2(), pair->l1()) : std::pair(pair->l1(), pair->l2());
}

bool sameRequest(const KLTranslator::Request& a, const KLTranslator::Request& b)
{
    return a.pair == b.pair && a.text == b.text && a.from == b.from && a.to == b.to;
}
}

void KLViewController::translate(QObject* sender)
{
    const EditionTraits& edition = EditionTraits::current();
    if (sceneTag() == EditingScene && edition.editingSceneTranslatesThroughMainScene) {
        translateThroughMainScene();
        return;
    }
    if (edition.dismissesTextActionsOnTranslate && m_textActionsPopover)
        m_textActionsPopover->dismiss();
    if (edition.playsButtonSoundOnTranslate)
        playSoundEffect(QStringLiteral("buttonPress"));
    // An on-screen keyboard closes; the text keeps the keyboard focus, so that what the user types next goes on
    // into it rather than nowhere.
    if (QInputMethod* inputMethod = QGuiApplication::inputMethod(); inputMethod && inputMethod->isVisible())
        inputMethod->hide();
    // Writing the text into the pair is what tells the translator that the text changed.
    if (!edition.translatesAsConversation)
        cleanTextInput();
    else if (sender)
        takeTypedSourceIntoConversation();

    if (!(m_translator && m_translator->canPerformTranslation())) {
        switchToL2();
        return;
    }
    if (m_translator->isTranslating()) {
        // A press for the text already on its way sends nothing more.
        if (requestOutIsForThePair())
            return;
        // A single text on the screen: a newer text or language pair goes once the answer is in, to this screen.
        // A conversation asks for each of its pairs at once: every answer carries its own pair.
        if (!edition.translatesAsConversation) {
            m_translateWhenAnswered = sender != nullptr;
            m_translator->setDelegate(this);
            return;
        }
    }
    if (m_noInternet) {
        alertWithMessage(QStringLiteral("NoInternetDetail"), QStringLiteral("Error"));
        return;
    }
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const std::optional<QString> text1 = node ? node->text1() : std::nullopt;
    if (!text1 || text1->isEmpty()) {
        if (sender)
            alertWithMessage(QStringLiteral("EmptyTextMessage"), QStringLiteral("EmptyText"));
        return;
    }
    // Without a key the service can only refuse: nothing is sent, and the user learns where the key goes.
    if (!m_translator->hasKey()) {
        alertWithMessage(missingKeyMessage(), QStringLiteral("Error"));
        return;
    }

    if (edition.translationDisplay == EditionTraits::TranslationDisplay::GenieExpand)
        startTranslationWithAnimation();
    m_translator->setDelegate(this);
    showNotificationWithMessage(QStringLiteral("Translating"));
    KLLanguage* from = node->l1();
    KLLanguage* to = node->l2();
    if (edition.translatesAsConversation)
        std::tie(from, to) = conversationLanguages(node);
    m_translator->translate(text1, from, to, node);
    refreshTranslateButton();
    if (edition.reportsUsageEvents) {
        sendTextSizeEvent();
        sendLanguagesEventForAction(QStringLiteral("L1-L2"));
    }
}

// A conversation translates the pair's text as it stands, untrimmed. Text the user typed into the source view
// is that text: in the pair under way, or in a new pair once the current one is finished (closed with Done, or
// translated and left on the main scene).
void KLViewController::takeTypedSourceIntoConversation()
{
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (!node || !m_txtL1)
        return;
    const QString typed = m_txtL1->toPlainText();
    if (typed.isEmpty() || node->text1() == typed)
        return;
    const std::optional<QString> text2 = node->text2();
    const bool finished =
        m_nodeManager->shouldCreateNewNode() || (sceneTag() == MainScene && text2 && !text2->isEmpty());
    if (finished) {
        if (m_translator)
            m_translator->setCanPerformTranslation(true);
        m_nodeManager->createNewNode();
        node = m_nodeManager->node();
    }
    node->setText1(typed);
    if (finished)
        updateUIFromNode();
}

void KLViewController::translator(KLTranslator*, const std::optional<QString>& results)
{
    takeTranslation(results);
    translateIfAskedWhileWaiting();
}

void KLViewController::takeTranslation(const std::optional<QString>& results)
{
    dismissNotification();
    const EditionTraits& edition = EditionTraits::current();
    const bool genie = edition.translationDisplay == EditionTraits::TranslationDisplay::GenieExpand;
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const KLTranslator::Request* answered = m_translator ? m_translator->answeredRequest() : nullptr;
    // The pair the answer was asked for; an answer that names none is the current pair's.
    KLNode* asked = answered ? answered->pair.data() : node;
    // A pair the user has finished (another is current, or Done closed it) takes its answer where it is.
    const bool pairFinished = asked && (asked != node || (m_nodeManager && m_nodeManager->shouldCreateNewNode()));
    if (pairFinished && answered && answerFitsFinishedPair(*answered)) {
        takeTranslationForFinishedPair(*answered, results);
        return;
    }
    // A reply for a pair that is gone, or for a source text or languages the user has changed since it was sent,
    // is not their translation.
    if (!asked || pairFinished || (answered ? !sameRequest(*answered, requestFor(node)) : !requestOutIsForThePair())) {
        qCInfo(lcUi) << "a translation arrived for a text the user has changed or left since; it is not stored";
        if (genie && m_txtL1 && m_txtL1->isHidden()) {
            Animations::setAlpha(m_txtL1, 0.0);
            m_txtL1->show();
            showWithAnimation(m_txtL1, 0.8);
        }
        refreshTranslateButton();
        return;
    }

    if (!edition.translatesAsConversation && m_nodeManager)
        m_nodeManager->updateNodeWithText1(textOf(m_txtL1), results);

    if (edition.speaksTranslationWhenAutomaticSpeakingIsOn && Settings::get(Settings::shouldSpeakAutomatically)) {
        node = m_nodeManager ? m_nodeManager->node() : nullptr;
        if (m_synthesizer && node)
            m_synthesizer->speakText(node->text2().value_or(QString()), node->l2());
    }

    if (edition.translatesAsConversation && m_nodeManager && node) {
        const auto [l1, l2] = conversationLanguages(node);
        m_nodeManager->updateNodeWithText1(node->text1(), results, l1, l2);
        // The pair was written when its source was set, before its translation: the translation is written now,
        // so the conversation that the next start shows is the one on the screen.
        m_nodeManager->saveCurrentNode();
        if (m_synthesizer)
            m_synthesizer->speakText(results.value_or(QString()), m_nodeManager->node()->l2());
        // The table has taken the answer's rows as the history listed them; an empty conversation has no last row.
        if (QAbstractItemModel* model = m_tblMessages ? m_tblMessages->model() : nullptr;
            model && model->rowCount() > 0)
            m_tblMessages->scrollTo(model->index(model->rowCount() - 1, 0), QAbstractItemView::PositionAtTop);
    }

    // After the store's observers, which raise the flag when the texts change. An answer without a text leaves it
    // raised, so the user can ask again.
    if (m_translator && results)
        m_translator->setCanPerformTranslation(false);
    updateUI();
    switchToL2();
}

// Whether the pair the answer was asked for still holds the text it was asked with, and, outside a conversation
// (where the answer sets the languages), the same languages.
bool KLViewController::answerFitsFinishedPair(const KLTranslator::Request& answered) const
{
    const KLNode* pair = answered.pair.data();
    if (!pair || pair->text1() != answered.text)
        return false;
    return EditionTraits::current().translatesAsConversation
           || (pair->l1() == answered.from && pair->l2() == answered.to);
}

// The answer for a pair the user has finished: stored with that pair as its own answer would have been, in the
// languages it was asked in, and written. The screen's current pair, its side and the translator's flag stay (the
// flag is lowered only when the finished pair is the current one, closed with Done). In a conversation it is
// spoken, unless a dictation is under way, which would hear it.
void KLViewController::takeTranslationForFinishedPair(const KLTranslator::Request& answered,
                                                      const std::optional<QString>& results)
{
    KLNode* pair = answered.pair.data();
    const bool current = m_nodeManager && pair == m_nodeManager->node();
    if (m_nodeManager)
        m_nodeManager->storeTranslation(pair, results, answered.from, answered.to);
    if (current && m_translator && results)
        m_translator->setCanPerformTranslation(false);
    if (EditionTraits::current().translatesAsConversation && m_synthesizer
        && !(m_recognizer && m_recognizer->state() != KLRecognizer::Idle))
        m_synthesizer->speakText(results.value_or(QString()), pair->l2());
    if (current)
        updateUIFromNode();
    refreshTranslateButton();
}

void KLViewController::translator(KLTranslator*, const GoogleTranslateAPIError& error)
{
    dismissNotification();
    alertWithMessage(error.localizedDescription, QStringLiteral("Error"));
    if (EditionTraits::current().translationDisplay == EditionTraits::TranslationDisplay::GenieExpand && m_txtL1) {
        Animations::setAlpha(m_txtL1, 0.0);
        m_txtL1->show();
        showWithAnimation(m_txtL1, 0.8);
    }
    refreshTranslateButton();
    translateIfAskedWhileWaiting();
}

KLTranslator::Request KLViewController::requestFor(KLNode* node) const
{
    KLTranslator::Request request;
    if (!node)
        return request;
    request.pair = node;
    if (EditionTraits::current().translatesAsConversation) {
        // A conversation asks for the pair's text as it stands, from whichever side is active.
        request.text = node->text1();
        std::tie(request.from, request.to) = conversationLanguages(node);
        return request;
    }
    request.text =
        m_txtL1 ? TextCleaning::trimmingBlanksAndTabs(m_txtL1->toPlainText()) : node->text1().value_or(QString());
    request.from = node->l1();
    request.to = node->l2();
    return request;
}

bool KLViewController::requestOutIsForThePair() const
{
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (!node || !m_translator)
        return false;
    const KLTranslator::Request wanted = requestFor(node);
    // A conversation may have several requests out, one per pair.
    if (EditionTraits::current().translatesAsConversation) {
        const QList<KLTranslator::Request> out = m_translator->requestsOut();
        return std::any_of(out.begin(), out.end(),
                           [&wanted](const KLTranslator::Request& request) { return sameRequest(request, wanted); });
    }
    const std::optional<KLTranslator::Request>& last = m_translator->lastRequest();
    return last && sameRequest(*last, wanted);
}

bool KLViewController::hasNewSourceToTranslate() const
{
    if (!(m_translator && m_translator->canPerformTranslation()))
        return false;
    return !(m_translator->isTranslating() && requestOutIsForThePair());
}

void KLViewController::refreshTranslateButton()
{
    if (EditionTraits::current().enablesTranslateOnlyForChangedText && m_btnTranslate)
        m_btnTranslate->setEnabled(hasNewSourceToTranslate());
}

void KLViewController::translateIfAskedWhileWaiting()
{
    const std::optional<bool> asked = std::exchange(m_translateWhenAnswered, std::nullopt);
    if (asked)
        translate(*asked ? this : nullptr);
}

// An editing scene that closes while its translations are out hands their answers to the scene beneath: each
// answer belongs to the pair it was asked for, which that scene shows.
void KLViewController::handTranslationsToPresentingScene()
{
    auto* beneath = qobject_cast<KLViewController*>(presentingViewController());
    if (beneath && m_translator && m_translator->isTranslating()
        && m_translator->delegate() == static_cast<KLTranslatorDelegate*>(this))
        m_translator->setDelegate(beneath);
}

void KLViewController::translateThroughMainScene()
{
    if (auto* main = qobject_cast<KLViewController*>(presentingViewController()))
        main->m_translateOnReturn = true;
    // The edit is kept as Done keeps it.
    QObject keep;
    Outlets::setTag(&keep, 1);
    done(&keep);
}

QString KLViewController::missingKeyMessage() const
{
    const KLConfigurator* configurator = configuratorInUse();
    return configurator->localize(QStringLiteral("NoTranslationKeyDetail")).arg(Settings::filePath());
}

void KLViewController::prepareForNewNode(QObject*)
{
    if (m_translator)
        m_translator->setCanPerformTranslation(true);
    if (m_nodeManager)
        m_nodeManager->createNewNode();
    updateUIFromNode();
}

void KLViewController::observeValueForKeyPath(const QString& keyPath, const QVariant& oldValue, const QVariant&)
{
    if (keyPath != QLatin1String("l2.coreName") || !m_linguist)
        return;
    KLLanguage* l2 = m_linguist->l2();
    const QString newName = l2 ? l2->coreName() : QString();
    if (newName == oldValue.toString())
        return;
    if (m_translator)
        m_translator->setCanPerformTranslation(true);
    if (m_nodeManager && m_nodeManager->node())
        m_nodeManager->node()->setCodeL2(l2 ? l2->code() : QString());
    translate(nullptr);
}

std::optional<QString> KLViewController::editedTextOr(const QTextEdit* view, const QString& shown,
                                                      const std::optional<QString>& pairText)
{
    if (view && view->toPlainText() != shown)
        return view->toPlainText();
    return pairText;
}

void KLViewController::done(QObject* sender)
{
    const int senderTag = Outlets::tag(sender);
    const EditionTraits& edition = EditionTraits::current();
    // Done stores what the user edited here; a side left alone keeps the pair's text, which a reply may have
    // renewed while this scene was open.
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const std::optional<QString> pairText1 = node ? node->text1() : std::nullopt;
    const std::optional<QString> pairText2 = node ? node->text2() : std::nullopt;
    const auto edited1 = [&] { return editedTextOr(m_txtL1, m_shownText1, pairText1); };
    const auto edited2 = [&] { return editedTextOr(m_txtL2, m_shownText2, pairText2); };
    const auto trimmed = [](const std::optional<QString>& text) {
        return text ? std::optional<QString>(TextCleaning::trimmingBlanksAndTabs(*text)) : text;
    };
    using Keeps = EditionTraits::EditingDoneKeeps;
    switch (edition.editingDoneKeeps) {
    case Keeps::BothTextsThenNewPair:
        if (m_nodeManager) {
            m_nodeManager->updateNodeWithText1(edited1(), edited2());
            m_nodeManager->setShouldCreateNewNode(true);
        }
        break;
    case Keeps::Translation:
        if (m_nodeManager && node)
            m_nodeManager->updateNodeWithText1(pairText1, edited2());
        switchToL1();
        break;
    case Keeps::BothTextsOnDone: {
        if (senderTag != 1)
            break;
        const std::optional<QString> text1 = edited1();
        const std::optional<QString> text2 = edited2();
        if (m_txtL1)
            m_txtL1->setPlainText(TextCleaning::trimmingBlanksAndTabs(m_txtL1->toPlainText()));
        if (m_nodeManager)
            m_nodeManager->updateNodeWithText1(trimmed(text1), text2);
        break;
    }
    case Keeps::SourceOnDone: {
        if (senderTag != 1)
            break;
        const std::optional<QString> text1 = edited1();
        if (m_txtL1)
            m_txtL1->setPlainText(TextCleaning::trimmingBlanksAndTabs(m_txtL1->toPlainText()));
        if (m_nodeManager && node)
            m_nodeManager->updateNodeWithText1(trimmed(text1), pairText2);
        break;
    }
    case Keeps::Nothing:
        break;
    }
    if (edition.startsFreshPairAfterEditing)
        prepareForNewNode(sender);
    if (sceneTag() == EditingScene) {
        handDictationToPresentingScene();
        handTranslationsToPresentingScene();
    }
    if (edition.flipsBetweenSides() && sceneTag() == EditingScene && m_observesLinguist && m_linguist) {
        m_linguist->removeObserversOwnedBy(this);
        m_observesLinguist = false;
    }
    dismissViewControllerAnimated(true, [] { RatingPrompt::shared().userDidSignificantEvent(true); });
}

void KLViewController::startTranslationWithAnimation()
{
    QWidget* root = view();
    if (!root || !m_txtL1)
        return;
    if (!m_movableTextView) {
        auto* copy = new QTextEdit(root);
        copy->setObjectName(QStringLiteral("movableTextView"));
        copy->setGeometry(frameIn(root, m_txtL1));
        copy->setPlainText(m_txtL1->toPlainText());
        copy->setFont(m_txtL1->font());
        QPalette palette = copy->palette();
        palette.setColor(QPalette::Text, m_txtL1->palette().color(QPalette::Text));
        palette.setColor(QPalette::Base, Qt::transparent);
        copy->setPalette(palette);
        copy->setTextColor(m_txtL1->palette().color(QPalette::Text));
        copy->setAlignment(Qt::AlignLeft);
        copy->setFrameShape(QFrame::NoFrame);
        copy->setStyleSheet(QStringLiteral("background: transparent;"));
        copy->setReadOnly(true);
        m_movableTextView = copy;
    }
    KeyboardHold::whileHidden(m_txtL1);
    KeyboardHold::whileHidden(m_txtL2);
    m_txtL1->hide();
    setHidden(m_txtL2, true);
    m_movableTextView->show();
    m_movableTextView->raise();
    m_movableTextView->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<KLViewController> self(this);
    QPointer<QTextEdit> copy(m_movableTextView);
    GenieTransition::shrink(m_movableTextView, 1.0, frameIn(root, m_endRectImage), GenieTransition::Top, [self, copy] {
        if (copy) {
            copy->hide();
            copy->deleteLater();
        }
        if (!self)
            return;
        self->m_movableTextView = nullptr;
        // A slow answer: the source and the translation shown before come back until it is in.
        if (self->m_translator && self->m_translator->isTranslating())
            self->showTextsWhileWaiting();
    });
}

void KLViewController::showTextsWhileWaiting()
{
    for (QTextEdit* text : {m_txtL1.data(), m_txtL2.data()}) {
        if (!text || !text->isHidden())
            continue;
        Animations::setAlpha(text, 0.0);
        text->show();
        showWithAnimation(text, 0.4);
    }
}

void KLViewController::endTranslationWithAnimation()
{
    if (!m_txtL2)
        return;
    m_txtL2->show();
    QPointer<KLViewController> self(this);
    GenieTransition::expand(m_txtL2, 2.0, frameIn(m_txtL2->parentWidget(), m_startRectImage), GenieTransition::Bottom,
                            [self] {
                                if (!self || !self->m_txtL1)
                                    return;
                                Animations::setAlpha(self->m_txtL1, 0.0);
                                self->m_txtL1->show();
                                self->showWithAnimation(self->m_txtL1, 0.8);
                            });
}

namespace {
bool hasKeyboardFocus(const QWidget* view) { return view && view->window()->focusWidget() == view; }

// A text that takes the keys over: one the app has just filled has its caret at its start, and the keys go on after
// it, as they did in the text the user was typing. A caret placed elsewhere stays.
void placeCaretToGoOn(QTextEdit* text)
{
    if (text->textCursor().position() == 0 && !text->textCursor().hasSelection())
        text->moveCursor(QTextCursor::End);
}

// The keyboard focus of a text view leaving the screen goes to the one taking its place; called before the first is
// hidden, since hiding a focused view hands the focus to the next control of the window, where Space and Return
// press buttons the user never chose.
void handKeysOver(QTextEdit* from, QTextEdit* to)
{
    if (!to || !hasKeyboardFocus(from))
        return;
    placeCaretToGoOn(to);
    to->setFocus(Qt::OtherFocusReason);
}
}

void KLViewController::switchToL1()
{
    if (m_nodeManager && m_nodeManager->node())
        m_nodeManager->node()->setActiveComponent(KLNode::Component1);
    if (!EditionTraits::current().flipsBetweenSides())
        return;
    m_activeTextView = m_txtL1;
    // The changes run as the flip's first step, so that the flip turns the old look away (a snapshot taken
    // after them would show the new side on both faces). The step runs at once.
    QPointer<KLViewController> self(this);
    FlipTransition::transition(m_viewContainer, 1.0, FlipTransition::Option::FlipFromBottom, [self] {
        if (!self)
            return;
        setHidden(self->m_txtL1, false);
        handKeysOver(self->m_txtL2, self->m_txtL1);
        setHidden(self->m_txtL2, true);
        setEnabled(self->m_btnTranslate, true);
        setHidden(self->m_btnL2Name, true);
        setEnabled(self->m_btnListenInAccessory, true);
        if (self->m_txtL2)
            self->m_txtL2->raise();
    });
}

void KLViewController::switchToL2()
{
    if (m_nodeManager && m_nodeManager->node())
        m_nodeManager->node()->setActiveComponent(KLNode::Component2);
    switch (EditionTraits::current().translationDisplay) {
    case EditionTraits::TranslationDisplay::FlipBetweenSides: {
        if (m_languageSwitcher) {
            m_languageSwitcher->show();
            m_languageSwitcher->setSelectedSegmentIndex(1);
        }
        m_activeTextView = m_txtL2;
        // As in switchToL1: the changes are the flip's first step, which runs at once.
        QPointer<KLViewController> self(this);
        FlipTransition::transition(m_viewContainer, 1.0, FlipTransition::Option::FlipFromTop, [self] {
            if (!self)
                return;
            setHidden(self->m_txtL2, false);
            handKeysOver(self->m_txtL1, self->m_txtL2);
            setHidden(self->m_txtL1, true);
            setEnabled(self->m_btnTranslate, false);
            setHidden(self->m_btnL2Name, false);
            setEnabled(self->m_btnListenInAccessory, false);
            if (self->m_txtL1)
                self->m_txtL1->raise();
        });
        break;
    }
    case EditionTraits::TranslationDisplay::EditingScene: {
        QTextEdit* typedIn = hasKeyboardFocus(m_txtL1)   ? m_txtL1.data()
                             : hasKeyboardFocus(m_txtL2) ? m_txtL2.data()
                                                         : nullptr;
        auto* editing = qobject_cast<KLViewController*>(performSegueWithIdentifier(QStringLiteral("Second"), nullptr));
        // The user typing here goes on in the text the editing scene works on, filled as it began to come in.
        if (QTextEdit* text = editing ? editing->m_activeTextView.data() : nullptr; typedIn && text) {
            placeCaretToGoOn(text);
            KeyboardHold::handOverAsSceneArrives(typedIn, text);
        }
        break;
    }
    case EditionTraits::TranslationDisplay::GenieExpand:
        Scheduler::after(0.2, this, [this] { endTranslationWithAnimation(); });
        break;
    case EditionTraits::TranslationDisplay::InPlace:
        break;
    }
}

void KLViewController::switchLanguages(QObject* sender)
{
    SegmentedControl* control = qobject_cast<SegmentedControl*>(sender);
    if (!control)
        control = m_languageSwitcher;
    if (control && control->selectedSegmentIndex() != 0)
        switchToL2();
    else
        switchToL1();
    handleSpeechButtonsVisibility();
}

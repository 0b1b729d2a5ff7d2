// Edition images, status-bar style, the fonts of editions YD and ZE, fades, the switcher's look on a pad,
// right-to-left alignment and the colour theme of edition QX.
#include "ui/KLViewController.h"

#include "app/Edition.h"
#include "model/KLLanguage.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Images.h"
#include "platform/ui/TextFitting.h"

#include <QLocale>
#include <QPainter>
#include <array>

namespace {
bool isArabic(const KLLanguage* language)
{
    return language
           && (language->coreName() == QLatin1String("Arabic") || language->name() == QLatin1String("Arabic")
               || language->nativeName() == QStringLiteral("العربية"));
}

void alignText(QTextEdit* view, Qt::Alignment alignment)
{
    if (!view)
        return;
    QTextOption option = view->document()->defaultTextOption();
    // Absolute: under a right-to-left direction a plain right alignment would be mirrored back to the left.
    option.setAlignment(alignment | Qt::AlignAbsolute);
    option.setTextDirection(alignment & Qt::AlignRight ? Qt::RightToLeft : Qt::LeftToRight);
    view->document()->setDefaultTextOption(option);
}

// The image drawn as a template: its shape in the tint colour.
QPixmap tinted(const QPixmap& image, const QColor& color)
{
    if (image.isNull())
        return image;
    QPixmap out(image.size());
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawPixmap(0, 0, image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}
}

QIcon KLViewController::imageNamed(const QString& name) const { return Images::icon(Edition::code() + name); }

void KLViewController::setImage(const QString& name, QAbstractButton* button, bool animated, bool inBackground)
{
    const QIcon image = imageNamed(name);
    const QString path = Images::path(Edition::code() + name);
    auto assign = [button = QPointer<QAbstractButton>(button), image, path, inBackground] {
        if (!button)
            return;
        if (inBackground) {
            button->setProperty("backgroundImage", path);
            button->setStyleSheet(path.isEmpty() ? QString() : QStringLiteral("border-image: url(%1);").arg(path));
        } else {
            button->setIcon(image);
        }
    };
    if (animated)
        Animations::crossDissolve(view(), 1.0, assign);
    else
        assign();
}

KLViewController::StatusBarStyle KLViewController::preferredStatusBarStyle() const
{
    const bool light =
        sceneTag() == 2 ? Edition::isAnyOf({"YD", "ZE", "DM", "QX"}) : Edition::isAnyOf({"YD", "ZE", "QX"});
    return light ? StatusBarStyle::LightContent : StatusBarStyle::Default;
}

void KLViewController::updateFontAndSizeForTxtL1L2()
{
    const qint64 textSize = UserDefaults::standard().integerForKey(QStringLiteral("textSize"));
    const bool pad = Device::isPad();
    double size = pad ? 33 : 16;
    if (textSize == 1)
        size = pad ? 20 : 10;
    else if (textSize == 3)
        size = pad ? 60 : 32;
    const std::optional<QString> name = getFontName();
    QFont font(name.value_or(QString()));
    font.setPointSizeF(size);
    if (m_txtL1)
        m_txtL1->setFont(font);
    if (m_txtL2)
        m_txtL2->setFont(font);
}

std::optional<QString> KLViewController::getFontName() const
{
    static const std::array<const char*, 6> ydRegular{"HelveticaNeue-Light", "Verdana",    "Georgia", "ArialMT",
                                                      "TimesNewRomanPSMT",   "Avenir-Book"};
    static const std::array<const char*, 6> ydBold{"HelveticaNeue-Bold", "Verdana-Bold",           "Georgia-Bold",
                                                   "Arial-BoldMT",       "TimesNewRomanPS-BoldMT", "Avenir-Heavy"};
    static const std::array<const char*, 5> zeRegular{"HelveticaNeue-Light", "Verdana", "Georgia", "TimesNewRomanPSMT",
                                                      "Avenir-Book"};
    static const std::array<const char*, 5> zeBold{"HelveticaNeue-Bold", "Verdana-Bold", "Georgia-Bold",
                                                   "TimesNewRomanPS-BoldMT", "Avenir-Heavy"};
    const UserDefaults& defaults = UserDefaults::standard();
    const qint64 position = defaults.integerForKey(QStringLiteral("textFont"));
    const bool bold = defaults.stringForKey(QStringLiteral("boldText")) == QLatin1String("YES");
    QList<const char*> list;
    if (Edition::is("YD"))
        list = bold ? QList<const char*>(ydBold.begin(), ydBold.end())
                    : QList<const char*>(ydRegular.begin(), ydRegular.end());
    else if (Edition::is("ZE"))
        list = bold ? QList<const char*>(zeBold.begin(), zeBold.end())
                    : QList<const char*>(zeRegular.begin(), zeRegular.end());
    else
        return std::nullopt;
    // Unset (0) and any position outside the list take the first font.
    const qsizetype index = (position >= 1 && position <= list.size()) ? position - 1 : 0;
    return QString::fromLatin1(list.at(index));
}

void KLViewController::showWithAnimation(QWidget* view, double duration) { Animations::fade(view, 0.0, 1.0, duration); }

void KLViewController::hideWithAnimation(QWidget* view, double duration) { Animations::fade(view, 1.0, 0.0, duration); }

void KLViewController::segmentedControlCustomization()
{
    if (!Device::isPad() || !m_languageSwitcher)
        return;
    struct Look {
        const char* font;
        int size;
        QColor normal, selected;
        QRect frame;
    };
    Look look;
    if (Edition::is("JW"))
        look = {"HelveticaNeue", 27, QColor::fromRgbF(0.04, 0.87, 0.67), QColor::fromRgbF(1.0, 1.0, 1.0),
                QRect(286, 56, 454, 50)};
    else if (Edition::is("YD"))
        look = {"Avenir-Roman", 28, QColor::fromRgbF(1.0, 1.0, 1.0), QColor::fromRgbF(0.0, 0.46, 0.65),
                QRect(253, 55, 520, 53)};
    else
        return;
    m_languageSwitcher->setStyleSheet(QStringLiteral("QPushButton { font-family: \"%1\"; font-size: %2pt; color: %3; }"
                                                     "QPushButton:checked { color: %4; }")
                                          .arg(QLatin1String(look.font))
                                          .arg(look.size)
                                          .arg(look.normal.name(), look.selected.name()));
    m_languageSwitcher->setGeometry(look.frame);
}

void KLViewController::textAlignmentForArabic()
{
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const KLLanguage* l1 = node ? node->l1() : nullptr;
    const KLLanguage* l2 = node ? node->l2() : nullptr;
    alignText(m_txtL1, isArabic(l1) ? Qt::AlignRight : Qt::AlignLeft);
    alignText(m_txtL2, isArabic(l2) ? Qt::AlignRight : Qt::AlignLeft);
    const QStringList languages = QLocale::system().uiLanguages();
    if (!languages.isEmpty() && languages.front() == QLatin1String("ar")) {
        TextFitting::setContentHorizontalAlignment(m_btnL1Name, Qt::AlignRight);
        TextFitting::setContentHorizontalAlignment(m_btnL2Name, Qt::AlignLeft);
    }
}

void KLViewController::tintImageOfView(QWidget* view, const QColor& color)
{
    if (auto* imageView = qobject_cast<QLabel*>(view)) {
        imageView->setPixmap(tinted(imageView->pixmap(), color));
        imageView->setProperty("tintColor", color);
    } else if (auto* button = qobject_cast<QAbstractButton*>(view)) {
        const QSize size = button->iconSize();
        button->setIcon(QIcon(tinted(button->icon().pixmap(size), color)));
        button->setProperty("tintColor", color);
    }
}

void KLViewController::tintApplicationWithColor(const QColor& color)
{
    // The tab bar of edition QX would take the colour as its tint; the desktop scenes have no tab bar.
    tintImageOfView(m_btnSwap, color);
    if (m_viewHeader) {
        m_viewHeader->setAutoFillBackground(true);
        m_viewHeader->setStyleSheet(QStringLiteral("background: %1;").arg(color.name()));
    }
}

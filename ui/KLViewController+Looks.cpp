// Edition images, status-bar style, the fonts of editions YD and ZE, fades, the switcher's look on a pad,
// right-to-left alignment and the colour theme of edition QX.
#include "ui/KLViewController.h"

#include "config/Edition.h"
#include "config/EditionTraits.h"
#include "config/Settings.h"
#include "model/KLLanguage.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Images.h"
#include "platform/ui/TextFitting.h"
#include "ui/EditionImages.h"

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

// Sets the document's default text option rather than a block format, so the alignment holds for
// the whole view; a null view is ignored.
void alignText(QTextEdit* view, Qt::Alignment alignment)
{
    if (!view)
        return;
    QTextOption option = view->document()->defaultTextOption();
    // Absolute: under a right-to-left direction a plain right alignment would be mirrored back to the left.
    option.setAlignment(alignment | Qt::AlignAbsolute);
    // The direction follows the alignment, right giving right-to-left and left giving
    // left-to-right, so a view switched away from Arabic also loses its mirrored direction.
    option.setTextDirection(alignment & Qt::AlignRight ? Qt::RightToLeft : Qt::LeftToRight);
    view->document()->setDefaultTextOption(option);
}

// The image drawn as a template: its shape in the tint colour.
QPixmap tinted(const QPixmap& image, const QColor& color)
{
    // A null pixmap comes back unchanged, so a label or button without an image stays empty.
    if (image.isNull())
        return image;
    QPixmap out(image.size());
    // The copy keeps the source's device pixel ratio so that it draws at the same logical size on
    // high-density screens.
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawPixmap(0, 0, image);
    // With SourceIn the fill stays only where the image already drew alpha, giving the image's
    // shape in the colour with its transparency kept.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}
}

// The base name goes through EditionImages::name first, so each edition can map the same name to
// its own image.
QIcon KLViewController::imageNamed(const QString& name) const { return Images::icon(EditionImages::name(name)); }

void KLViewController::setImage(const QString& name, QAbstractButton* button, bool animated, bool inBackground)
{
    const QString fullName = EditionImages::name(name);
    const QIcon image = Images::icon(fullName);
    const QString path = Images::path(fullName);
    // The lambda holds a guarded pointer because with animation it runs later, inside the
    // cross-dissolve, when the button may be gone; it records the base name, not the edition's
    // name, as imageName, and in background mode it paints the file path as a border image, where
    // an empty path clears the style sheet.
    auto assign = [button = QPointer<QAbstractButton>(button), name, image, path, inBackground] {
        if (!button)
            return;
        button->setProperty("imageName", name);
        if (inBackground) {
            button->setProperty("backgroundImage", path);
            button->setStyleSheet(path.isEmpty() ? QString() : QStringLiteral("border-image: url(%1);").arg(path));
        } else {
            button->setIcon(image);
        }
    };
    // Animated assignment cross-dissolves the whole view, not just the button.
    if (animated)
        Animations::crossDissolve(view(), 1.0, assign);
    else
        assign();
}

KLViewController::StatusBarStyle KLViewController::preferredStatusBarStyle() const
{
    const EditionTraits& edition = EditionTraits::current();
    // Each scene has its own edition flag: the editing scene reads lightStatusBarOnEditingScene,
    // and every other scene reads the main scene's.
    const bool light =
        sceneTag() == EditingScene ? edition.lightStatusBarOnEditingScene : edition.lightStatusBarOnMainScene;
    return light ? StatusBarStyle::LightContent : StatusBarStyle::Default;
}

void KLViewController::updateFontAndSizeForTxtL1L2()
{
    const qint64 textSize = Settings::get(Settings::textSize);
    const bool pad = Device::isPad();
    // Setting 1 is small and 3 is large; any other value, unset included, gives the middle size.
    // Example: on a pad with setting 3 both views get 60 points, while on a phone with no setting
    // they get 16.
    double size = pad ? 33 : 16;
    if (textSize == 1)
        size = pad ? 20 : 10;
    else if (textSize == 3)
        size = pad ? 60 : 32;
    const std::optional<QString> name = getFontName();
    // Without a font menu the family is empty, and only the point size changes.
    QFont font(name.value_or(QString()));
    font.setPointSizeF(size);
    if (m_txtL1)
        m_txtL1->setFont(font);
    if (m_txtL2)
        m_txtL2->setFont(font);
}

std::optional<QString> KLViewController::getFontName() const
{
    const EditionTraits::TextFontMenu* menu = EditionTraits::current().textFontMenu;
    if (!menu)
        return std::nullopt;
    const qint64 position = Settings::get(Settings::textFont);
    const bool bold = Settings::get(Settings::boldText) == QLatin1String("YES");
    // The bold setting must be exactly "YES" to pick the bold list.
    const std::span<const char* const> list = bold ? menu->bold : menu->regular;
    // Unset (0) and any position outside the list take the first font.
    const std::size_t index = (position >= 1 && std::size_t(position) <= list.size()) ? std::size_t(position - 1) : 0;
    return QString::fromLatin1(list[index]);
}

void KLViewController::showWithAnimation(QWidget* view, double duration) { Animations::fade(view, 0.0, 1.0, duration); }

void KLViewController::hideWithAnimation(QWidget* view, double duration) { Animations::fade(view, 1.0, 0.0, duration); }

void KLViewController::segmentedControlCustomization()
{
    // Only on a pad, with a switcher and an edition look, is the switcher restyled; otherwise it
    // keeps its style and frame.
    if (!Device::isPad() || !m_languageSwitcher)
        return;
    const EditionTraits::SwitcherLook* look = EditionTraits::current().switcherLookOnPad;
    if (!look)
        return;
    // The look's colours are RGB fractions from 0 to 1, turned into QColor so that name() yields
    // the hex form the style sheet needs.
    const auto color = [](const double(&rgb)[3]) { return QColor::fromRgbF(rgb[0], rgb[1], rgb[2]); };
    m_languageSwitcher->setStyleSheet(QStringLiteral("QPushButton { font-family: \"%1\"; font-size: %2pt; color: %3; }"
                                                     "QPushButton:checked { color: %4; }")
                                          .arg(QLatin1String(look->font))
                                          .arg(look->pointSize)
                                          .arg(color(look->normalRgb).name(), color(look->selectedRgb).name()));
    m_languageSwitcher->setGeometry(look->frame);
}

void KLViewController::textAlignmentForArabic()
{
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const KLLanguage* l1 = node ? node->l1() : nullptr;
    const KLLanguage* l2 = node ? node->l2() : nullptr;
    alignText(m_txtL1, isArabic(l1) ? Qt::AlignRight : Qt::AlignLeft);
    alignText(m_txtL2, isArabic(l2) ? Qt::AlignRight : Qt::AlignLeft);
    // Only when the first UI language is exactly "ar" are the two language-name buttons aligned
    // towards each other; a regional tag such as "ar-EG" does not match.
    const QStringList languages = QLocale::system().uiLanguages();
    if (!languages.isEmpty() && languages.front() == QLatin1String("ar")) {
        TextFitting::setContentHorizontalAlignment(m_btnL1Name, Qt::AlignRight);
        TextFitting::setContentHorizontalAlignment(m_btnL2Name, Qt::AlignLeft);
    }
}

void KLViewController::tintImageOfView(QWidget* view, const QColor& color)
{
    // Labels have their pixmap tinted and buttons their icon; any other widget is left as it is.
    // Both record the colour as a tintColor property.
    if (auto* imageView = qobject_cast<QLabel*>(view)) {
        imageView->setPixmap(tinted(imageView->pixmap(), color));
        imageView->setProperty("tintColor", color);
    } else if (auto* button = qobject_cast<QAbstractButton*>(view)) {
        // The icon is rendered at the button's current icon size, so the tinted icon has that one
        // size only.
        const QSize size = button->iconSize();
        button->setIcon(QIcon(tinted(button->icon().pixmap(size), color)));
        button->setProperty("tintColor", color);
    }
}

void KLViewController::tintApplicationWithColor(const QColor& color)
{
    // The tab bar of edition QX would take the colour as its tint; the desktop scenes have no tab bar.
    tintImageOfView(m_btnSwap, color);
    // Auto-fill is turned on so the header's style-sheet background is painted.
    if (m_viewHeader) {
        m_viewHeader->setAutoFillBackground(true);
        m_viewHeader->setStyleSheet(QStringLiteral("background: %1;").arg(color.name()));
    }
}

/*
 * Takes picture references out of a Qt Designer scene before it loads, and sets them on the loaded
 * widgets afterwards. takeFrom walks the XML with a stack of open elements, each with its name
 * attribute and document-order index. Each <iconset> or <pixmap> is read into a Picture, and the
 * index of the element to remove is recorded. without then copies the scene while skipping those
 * elements and their subtrees, counting indices the same way. applyTo runs on the view built from
 * the stripped scene and finds each picture's object by name.
 */
#include "platform/ui/SceneImages.h"

#include "platform/Log.h"

#include <QFileInfo>
#include <QSet>
#include <QWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <optional>
#include <vector>

namespace {

// An icon's file by the element Qt Designer writes for each mode and state.
std::optional<std::pair<QIcon::Mode, QIcon::State>> iconSlot(QStringView element)
{
    // Designer's child element names for the eight mode and state pairs of an icon's files.
    static const struct {
        const char16_t* name;
        QIcon::Mode mode;
        QIcon::State state;
    } files[] = {{u"normaloff", QIcon::Normal, QIcon::Off},     {u"normalon", QIcon::Normal, QIcon::On},
                 {u"disabledoff", QIcon::Disabled, QIcon::Off}, {u"disabledon", QIcon::Disabled, QIcon::On},
                 {u"activeoff", QIcon::Active, QIcon::Off},     {u"activeon", QIcon::Active, QIcon::On},
                 {u"selectedoff", QIcon::Selected, QIcon::Off}, {u"selectedon", QIcon::Selected, QIcon::On}};
    for (const auto& file : files)
        if (element == QStringView(file.name))
            return std::make_pair(file.mode, file.state);
    return std::nullopt;
}

struct Open {
    QString element;
    QString name; // its name attribute: a widget's or an action's object, a property
    // Counts start elements only, the same way in takeFrom and without, so an index found in one
    // pass names the same element in the other.
    qint64 index; // among the scene's elements, in document order
};

// The scene copied element by element, without the elements whose index is listed.
QByteArray without(const QByteArray& scene, const QSet<qint64>& left)
{
    QByteArray copy;
    QXmlStreamReader in(scene);
    QXmlStreamWriter out(&copy);
    // Also advanced for every start element inside a skipped subtree, to stay in step with
    // takeFrom's count.
    qint64 index = 0;
    while (!in.atEnd()) {
        in.readNext();
        // The post-increment counts this element whether or not it is skipped.
        if (in.isStartElement() && left.contains(index++)) {
            // Its descendants count too.
            int depth = 1;
            // Starts at 1 for the skipped element; its own end element brings the depth to 0, so
            // nothing of it is written.
            while (depth > 0 && !in.atEnd()) {
                in.readNext();
                if (in.isStartElement()) {
                    ++index;
                    ++depth;
                } else if (in.isEndElement()) {
                    --depth;
                }
            }
            continue;
        }
        out.writeCurrentToken(in);
    }
    // After a read error the input is returned unchanged.
    return in.hasError() ? scene : copy;
}

} // namespace

QByteArray SceneImages::takeFrom(const QByteArray& scene, const QDir& folder, const QString& sceneName)
{
    // Relative paths resolve against the scene's folder, with surrounding whitespace ignored.
    auto resolve = [&](const QString& file) { return QFileInfo(folder, file.trimmed()).absoluteFilePath(); };
    QSet<qint64> holders;
    QList<Picture> pictures;
    bool leftOut = false;
    QXmlStreamReader in(scene);
    std::vector<Open> open;
    qint64 index = 0;
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType token = in.readNext();
        // A picture's start and end elements are both consumed by the inner loop below and never
        // pushed, so only elements pushed here are popped.
        if (token == QXmlStreamReader::EndElement && !open.empty())
            open.pop_back();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString element = in.name().toString();
        const bool isIcon = element == QLatin1String("iconset");
        // A picture with no enclosing element is treated as an ordinary element.
        if ((!isIcon && element != QLatin1String("pixmap")) || open.empty()) {
            open.push_back({element, in.attributes().value(QLatin1String("name")).toString(), index++});
            continue;
        }
        // A picture: it goes with the property that holds it, and is kept for its object.
        const qint64 own = index++;
        const Open& holder = open.back();
        const bool inProperty =
            holder.element == QLatin1String("property") || holder.element == QLatin1String("attribute");
        // The holding property or attribute is removed whole, e.g. property name="icon" with its
        // iconset; otherwise only the picture goes. This happens even for pictures that are left
        // out further down.
        holders.insert(inProperty ? holder.index : own);
        Picture picture;
        picture.isIcon = isIcon;
        picture.theme = in.attributes().value(QLatin1String("theme")).toString();
        QString text;
        std::optional<std::pair<QIcon::Mode, QIcon::State>> slot;
        QString file;
        // Reads the picture's subtree: elements at depth 2 are the per-mode file children, and
        // text at depth 1 is the single-file form.
        for (int depth = 1; depth > 0 && !in.atEnd();) {
            switch (in.readNext()) {
            case QXmlStreamReader::StartElement:
                ++index;
                // A new child clears the file text, so each child's path is read on its own.
                if (++depth == 2) {
                    slot = iconSlot(in.name());
                    file.clear();
                }
                break;
            case QXmlStreamReader::EndElement:
                // A file is added when a recognised mode child closes with a non-blank path;
                // unknown or empty children add nothing.
                if (depth-- == 2 && slot && !file.trimmed().isEmpty())
                    picture.files.append({resolve(file), slot->first, slot->second});
                break;
            // Text directly in the picture goes to text; anything deeper goes to the current
            // child's file.
            case QXmlStreamReader::Characters:
                (depth == 1 ? text : file) += in.text();
                break;
            default:
                break;
            }
        }
        // An icon of one file names it as its text alone.
        if (picture.files.isEmpty() && !text.trimmed().isEmpty())
            picture.files.append({resolve(text), QIcon::Normal, QIcon::Off});
        // The object that owns the property is two levels up, e.g. widget, then property, then
        // iconset.
        const Open* object = open.size() >= 2 ? &open[open.size() - 2] : nullptr;
        // Only a property directly inside a widget or action can be set by name later; pictures
        // under an attribute, an item or any other holder are left out.
        if (holder.element != QLatin1String("property") || !object
            || (object->element != QLatin1String("widget") && object->element != QLatin1String("action"))) {
            leftOut = true;
            continue;
        }
        picture.object = object->name;
        // Latin-1, because setProperty takes the name as a char pointer.
        picture.property = holder.name.toLatin1();
        pictures.append(picture);
    }
    if (in.hasError())
        return scene;
    if (leftOut)
        qCWarning(lcUi).noquote() << "scene" << sceneName
                                  << "names pictures of list items, tabs or columns: they are not shown";
    // Replaced only after a well-formed read; on a read error the pictures kept earlier remain.
    m_pictures = pictures;
    return holders.isEmpty() ? scene : without(scene, holders);
}

void SceneImages::applyTo(QWidget* view) const
{
    if (!view)
        return;
    for (const Picture& picture : m_pictures) {
        // The view itself may be the named object; otherwise the first descendant with that name
        // is used.
        QObject* object = view->objectName() == picture.object ? view : view->findChild<QObject*>(picture.object);
        if (!object)
            continue;
        if (!picture.isIcon) {
            // A pixmap uses only its first file, and a null result leaves the property as loaded.
            const QPixmap pixmap =
                picture.files.isEmpty() ? QPixmap() : Images::pixmapFromFile(picture.files.first().path);
            if (!pixmap.isNull())
                object->setProperty(picture.property.constData(), QVariant::fromValue(pixmap));
            continue;
        }
        const QIcon files = Images::iconFromFiles(picture.files);
        // The theme icon is tried first, with the files as its fallback.
        const QIcon icon = picture.theme.isEmpty() ? files : QIcon::fromTheme(picture.theme, files);
        if (!icon.isNull())
            object->setProperty(picture.property.constData(), QVariant::fromValue(icon));
    }
}

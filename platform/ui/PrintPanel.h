#pragma once
#include <QFont>
#include <QString>
#include <functional>

class QPrintDialog;
class QPrinter;
class QWidget;

// The desktop's print dialog for a plain text, with the page range offered; the text is printed when the
// user accepts, with 72-point margins and at most 432 points of line width. The dialog does not block. A job name
// longer than WindowTitle::kLongest is cut.
namespace PrintPanel {
// `completion(completed, error)`: false with an empty error when the user cancelled.
QPrintDialog* present(QWidget* parent, const QString& jobName, const QString& text, const QFont& font,
                      std::function<void(bool completed, const QString& error)> completion);
// Prints at once into `printer` (the dialog's accepted settings); answers an error text, empty on success.
QString printText(QPrinter& printer, const QString& text, const QFont& font);
}

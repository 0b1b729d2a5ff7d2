#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QMessageBox;
class QWidget;

// An alert that never blocks the event loop: shown with open(), answered through a callback with the index
// of the pressed button (the cancel button 0, the others 1, 2 … in order). It deletes itself when answered.
// The cancel button is the default: Return and Escape both answer 0. A title longer than WindowTitle::kLongest
// is cut.
namespace Alert {
QMessageBox* show(QWidget* parent, const QString& title, const QString& message, const QString& cancelTitle,
                  const QStringList& otherTitles = {}, std::function<void(int)> clicked = {});
}

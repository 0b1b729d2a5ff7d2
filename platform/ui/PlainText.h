#pragma once
#include <QString>

class QLabel;
class QWidget;

// Texts from outside the program (service replies, the store, string tables, settings, what the user typed) go on
// the screen as the characters they hold. A label left to guess takes a text that starts with a tag for rich text:
// it would draw headings, open links and load the files its images name.
namespace PlainText {
// The label shows its text as plain text from now on; returned for use where the label is made.
QLabel* apply(QLabel* label);
// A new label showing `text` as plain text.
QLabel* label(const QString& text, QWidget* parent = nullptr);
// Every label under `root` that still guesses its format (Qt Designer's default) shows plain text; a label made
// rich on purpose stays so.
void applyToLabelsUnder(QWidget* root);
}

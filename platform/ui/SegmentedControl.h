/*
 * Declares a row of exclusive, titled segments whose titles and selected index are Qt properties,
 * settable through the meta-object system.
 */
#pragma once
#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

// A row of exclusive segments with titles (0-based), one selected at a time.
class SegmentedControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList segmentTitles READ segmentTitles WRITE setSegmentTitles)
    Q_PROPERTY(int selectedSegmentIndex READ selectedSegmentIndex WRITE setSelectedSegmentIndex NOTIFY valueChanged)
public:
    explicit SegmentedControl(QWidget* parent = nullptr);

    QStringList segmentTitles() const;
    void setSegmentTitles(const QStringList& titles);
    int numberOfSegments() const;
    QString titleForSegment(int segment) const;
    void setTitleForSegment(const QString& title, int segment);
    int selectedSegmentIndex() const; // -1 when none
    void setSelectedSegmentIndex(int segment);

signals:
    // Carries the clicked segment's index; it is not emitted when the selection is set in code.
    void valueChanged(int segment);

private:
    // Held by value; the buttons belong to the control, their parent widget.
    QButtonGroup m_group;
};

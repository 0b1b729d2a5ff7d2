/*
 * Flattens the picker's sections into one list for a list view. reload walks each section, adding
 * a header entry (row -1) when the section has a title and then one entry per row. data and flags
 * map a list row back to its entry and ask the picker for what to show at each read. listRow maps
 * the other way. The entries change only in reload, so it must run whenever the picker's sections
 * change.
 */
#include "ui/LanguageTableModel.h"

#include "model/KLLanguage.h"
#include "ui/KLLanguageTableViewController.h"

LanguageTableModel::LanguageTableModel(KLLanguageTableViewController* picker)
    : QAbstractListModel(picker),
      m_picker(picker)
{}

void LanguageTableModel::reload()
{
    // The reset makes attached views drop every index before the entries are rebuilt.
    beginResetModel();
    m_entries.clear();
    const int sections = m_picker->numberOfSections();
    for (int section = 0; section < sections; ++section) {
        // An untitled section needs no header row.
        if (!m_picker->titleForHeaderInSection(section).isEmpty())
            m_entries.push_back({section, -1});
        const int rows = m_picker->numberOfRowsInSection(section);
        for (int row = 0; row < rows; ++row)
            m_entries.push_back({section, row});
    }
    endResetModel();
}

int LanguageTableModel::listRow(int section, int row) const
{
    // This is a linear search. For example, if titled section 0 has two rows, then section 0 row 1
    // is list row 2, and section 0 row -1 finds the header at 0.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].section == section && m_entries[i].row == row)
            return static_cast<int>(i);
    return -1;
}

int LanguageTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

Qt::ItemFlags LanguageTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    const Entry& entry = m_entries[static_cast<size_t>(index.row())];
    // Headers are neither enabled nor selectable, and neither are rows whose language the picker
    // no longer returns.
    if (entry.row < 0 || !m_picker->languageAt(entry.section, entry.row))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant LanguageTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& entry = m_entries[static_cast<size_t>(index.row())];
    const bool header = entry.row < 0;
    // These roles come from the entry alone, so they answer even for headers and for rows whose
    // language is gone.
    switch (role) {
    case IsHeaderRole:
        return header;
    case SectionRole:
        return entry.section;
    case RowInSectionRole:
        return entry.row;
    default:
        break;
    }
    // A header shows only its section title and has no decoration, colour or language roles.
    if (header)
        return role == Qt::DisplayRole ? QVariant(m_picker->titleForHeaderInSection(entry.section)) : QVariant();
    const KLLanguage* language = m_picker->languageAt(entry.section, entry.row);
    if (!language)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_picker->rowName(language);
    case Qt::DecorationRole:
        return m_picker->flagOf(language);
    case Qt::ForegroundRole: {
        const QColor color = m_picker->rowTextColor(entry.section, language);
        // An invalid colour gives no value, so the view keeps its default text colour.
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case IsMarkedRole:
        return m_picker->isMarked(language);
    case HasVoiceMarkRole:
        return language->hasTextToSpeechCapabality();
    case LanguageCodeRole:
        return language->code();
    default:
        return {};
    }
}

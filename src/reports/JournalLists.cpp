/*
 * Fills a filter list with the values a JournalList's statement returns in its column, either
 * standing it on the "all" item or keeping the user's choice.
 */
#include "reports/JournalLists.h"

#include "store/TDM1.h"
#include "ui/FilterList.h"

namespace reports {

void fillJournalList(QComboBox& list, const JournalList& source, bool reset) {
    const QStringList values = store::DM1.ADOall.values(store::Statement(source.statement), source.field);
    if (reset)
        ui::resetFilterList(list, source.allItem, values);
    else
        ui::refillFilterList(list, source.allItem, values);
}

} // namespace reports

/*
 * Checks that reopening the ledger keeps its stored sort keys only when the rule table holds this
 * program's rule as its single row, and otherwise rewrites the table to that rule and drops the
 * keys. Each case fills the rule table, plants a key that would put 张 first, reopens, and checks
 * the rule table and the keys. When the keys were dropped, sorting a query model by 商家 must put 阿
 * first and write fresh keys for both names.
 */
#include "TestSupport.h"

#include "store/ChineseOrder.h"
#include "store/TDM1.h"

using store::DM1;

namespace {

// What the ledger records about its sort keys when it is opened, and whether its keys may still be used.
struct RuleCase {
    const char* name;
    QStringList recorded; // the rows of the rule table; "ours" stands for this program's rule
    // When false, the planted key must be gone after the reopen and rebuilt by a sort.
    bool keysKept;
};

class SortKeyRule : public testing_support::ProgramFolderTest, public testing::WithParamInterface<RuleCase> {
protected:
    // Keys come back as name=key ordered by name, so the comparison does not depend on row order.
    QStringList keys() const { return column("select name || '=' || sort_key from qandrel_sort_keys order by name"); }
};

TEST_P(SortKeyRule, KeysOfAnotherRuleAreMadeAgain) {
    testing_support::execute("insert into 应收款 (分店,日期,商家,金额,说明) values ('总店','2026-03-01','张',1,''),"
                             "('总店','2026-03-02','阿',2,'')");
    // Emptied first so that the case's rows are the only ones; "ours" is swapped for the program's
    // real rule text below.
    testing_support::execute("delete from qandrel_sort_key_rule");
    for (const QString& rule : GetParam().recorded)
        testing_support::execute("insert into qandrel_sort_key_rule (rule) values (?)",
                                 {rule == QStringLiteral("ours") ? store::chineseSortKeyRule() : rule});
    // A key that would put 张 before 阿.
    testing_support::execute("insert into qandrel_sort_keys (name, sort_key) values ('张', '0')");

    // The rule table is read here, on reopening.
    DM1.ADOConnection1.reopen();

    // Whatever the case recorded, afterwards the table holds exactly the current rule.
    EXPECT_EQ(column("select rule from qandrel_sort_key_rule"), QStringList{store::chineseSortKeyRule()});
    EXPECT_EQ(keys(), GetParam().keysKept ? QStringList{"张=0"} : QStringList{});
    if (GetParam().keysKept)
        return;
    // Sorting is what writes keys for the names the model meets.
    store::QueryModel model(DM1.ADOConnection1);
    model.setRowTable(QStringLiteral("应收款"));
    model.open(store::Statement(QStringLiteral("select * from 应收款")));
    model.sortBy({{QStringLiteral("商家"), Qt::AscendingOrder}});
    // With the planted key gone, 阿 sorts before 张.
    EXPECT_EQ(model.text(0, QStringLiteral("商家")), QStringLiteral("阿"));
    EXPECT_EQ(keys(), (QStringList{"张=" + QString::fromLatin1(store::chineseSortKey(QStringLiteral("张"))),
                                   "阿=" + QString::fromLatin1(store::chineseSortKey(QStringLiteral("阿")))}));
}

// TwoRules shows that a second row voids the keys even when this program's rule is among the rows.
INSTANTIATE_TEST_SUITE_P(Rules, SortKeyRule,
                         testing::Values(RuleCase{"ThisProgramsRule", {"ours"}, true},
                                         RuleCase{"AnotherRule", {"0-0000000000000000"}, false},
                                         RuleCase{"NoRule", {}, false},
                                         RuleCase{"TwoRules", {"ours", "0-0000000000000000"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

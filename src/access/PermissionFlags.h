#pragma once

#include <QString>
#include <array>

namespace operators {

constexpr int flagCount = 13;

// Permission flag N is column [N] of 人员 and CheckBoxN of the operator windows; it gates one main-menu
// item (whose tool button, if any, follows the item).
struct PermissionFlag {
    int number;
    const char* menuItem;
    const char* caption;
};

inline constexpr std::array<PermissionFlag, flagCount> permissionFlags{{
    {1, "N2", "操作人员及权限设置"},
    {2, "N3", "数据备份"},
    {3, "N27", "日常收入支出录入"},
    {4, "N28", "日常收入支出报表"},
    {5, "N8", "供应商/客户设置"},
    {6, "N10", "应收款管理/录账"},
    {7, "N11", "应付款管理/录账"},
    {8, "N4", "应收款结账"},
    {9, "N12", "应付款结账"},
    {10, "N15", "账单查询"},
    {11, "N16", "结账记录查询"},
    {12, "N24", "银行账户资金查询、账户间资金转移"},
    {13, "N25", "银行账户资金收支明细"},
}};

// Menu items added later that a flag gates together with its own item.
struct FollowingItem {
    int number;
    const char* menuItem;
};
inline constexpr std::array<FollowingItem, 2> followingItems{{
    {10, "N32"}, // 对账单与账龄分析, with 账单查询
    {10, "N34"}, // 经营概况, with 账单查询
}};

// Index i holds flag i + 1.
using Flags = std::array<bool, flagCount>;

// Disables every gated menu item (the following items too), then enables exactly those of the set flags. Items
// that are not registered are skipped; ungated items are not touched.
void applyPermissions(const Flags& flags);

} // namespace operators

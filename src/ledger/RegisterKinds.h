#pragma once

#include "output/Layout.h"
#include "store/QueryModel.h"
#include "store/TDM1.h"

#include <QRgb>
#include <QSize>
#include <array>
#include <optional>

class QWidget;

namespace ledger {

// What tells the receivables register and its two forms from the payables ones: the table, the list query,
// the statements, the messages, the sizes and the colour. Everything else they share.
struct RegisterKind {
    const char* table;
    store::QueryModel store::TDM1::*query; // the register's list, re-run after every save
    output::Layout (*layout)();
    const char* exportName;
    const char* registerCaption;
    const char* entryCaption;
    const char* changeCaption;
    const char* searchStatement;
    const char* showAllStatement;
    const char* merchantListStatement;
    // Fills the change form's merchant list every time it is shown; nullptr where the list waits for opening.
    const char* changeShowStatement;
    const char* insertStatement;
    const char* updateStatement;
    std::array<const char*, 3> deleteQuestions;
    const char* addedMessage;
    const char* changedMessage;
    QSize registerSize;
    QSize entrySize;
    QSize changeSize;
    int merchantColumnWidth;
    std::optional<QRgb> background; // none: the plain button face
};

inline constexpr RegisterKind receivablesRegister{
    "应收款",
    &store::TDM1::ADOQuery8,
    &output::layouts::receivables,
    "应收款",
    "应收款管理/录账",
    "应收款录账",
    "应收款修改",
    "select * from 应收款 where {field} like '%{text}%'",
    "select * from 应收款 order by 日期,商家",
    "select * from 商家 where ((类别='客户')or (类别='供应商+客户')) and (商家名称 like '%{typed}%') ",
    nullptr,
    "insert into 应收款 "
    "([分店],[日期],[商家],[金额],[说明])values('{branch}','{date}','{merchant}',{amount},'{remark}')",
    "update 应收款 set 日期='{date}',分店='{branch}',商家='{merchant}',金额={amount},说明='{remark}' where "
    "编号={number}",
    {"确实删除该笔应收款？该操作不可恢复！请谨慎核对后删除！",
     "再次核对：确实删除该笔应收款？该操作不可恢复！请谨慎核对后删除！",
     "第三次核对：确实删除该笔应收款？该操作不可恢复！请谨慎核对后删除！"},
    "应收款录账成功！",
    "应收款修改成功！",
    QSize(984, 676),
    QSize(291, 367),
    QSize(292, 327),
    240,
    qRgb(166, 202, 240), // sky blue
};

inline constexpr RegisterKind payablesRegister{
    "应付款",
    &store::TDM1::ADOQuery2,
    &output::layouts::payables,
    "应付款",
    "应付款管理/录账",
    "应付款录账",
    "应付款修改",
    "select * from 应付款 where {field} like '%{text}%'",
    "select * from 应付款 ",
    "select * from 商家 where ((类别='供应商')or (类别='供应商+客户')) and (商家名称 like '%{typed}%') ",
    "select * from 商家 where (类别='供应商')or (类别='供应商+客户') ",
    "insert into 应付款 "
    "([分店],[日期],[商家],[金额],[说明])values('{branch}','{date}','{merchant}',{amount},'{remark}')",
    "update 应付款 set 日期='{date}',分店='{branch}',商家='{merchant}',金额={amount},说明='{remark}' where "
    "编号={number}",
    {"确实删除该笔应付款？该操作不可恢复！请谨慎核对后删除！",
     "再次核对：确实删除该笔应付款？该操作不可恢复！请谨慎核对后删除！",
     "第三次核对：确实删除该笔应付款？该操作不可恢复！请谨慎核对后删除！"},
    "应付款录账成功！",
    "应付款修改成功！",
    QSize(995, 679),
    QSize(290, 368),
    QSize(290, 327),
    200,
    std::nullopt,
};

// Gives a register window its kind's background.
void paintBackground(QWidget& window, const RegisterKind& kind);

} // namespace ledger

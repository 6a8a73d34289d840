#pragma once

#include "store/QueryModel.h"
#include "store/TDM1.h"

namespace masterdata {

// What tells the branch windows from the bank-account windows: the table, the captions, the statements and
// the messages. Everything else they share.
struct NameListKind {
    // The list query of the data module that the list window shows.
    store::QueryModel store::TDM1::*query;
    const char* column; // the table's one column, also the grid's title
    const char* listCaption;
    const char* listGroup;
    const char* entryCaption;
    const char* entryGroup;
    const char* entryLabel;
    const char* listStatement;
    const char* duplicateStatement;
    const char* insertStatement;
    const char* emptyNameMessage;
    const char* duplicateMessage;
    const char* addedMessage;
    const char* deleteQuestion;
    const char* deletedMessage;
    const char* emptyListMessage;
    // The main menu's gate: the refusal for anyone but the administrator, then the confirmation.
    const char* refusal;
    const char* confirmation;
};

inline constexpr NameListKind branchList{
    &store::TDM1::ADOQuery11,
    "分店名称",
    "分店名称设置",
    "分店列表",
    "新增分店",
    "分店名称",
    "分店名称",
    "select * from 分店名称",
    "select * from 分店名称 where 分店名称='{name}'",
    "insert into 分店名称([分店名称]) values ('{name}')",
    "分店名称不能为空！",
    "该分店名称已经存在！请重新设定一个新的分店名称！",
    "新增分店名称成功！",
    "确实删除当前分店？该操作不可恢复！",
    "删除当前分店成功！",
    "列表中没有分店，没有可以删除的分店！",
    "只有系统管理员有进行分店名称设置的权限！请用系统管理员身份登陆后进行分店名称设置操作！",
    "确定进行分店名称设置？(只有系统管理员可以进行此项操作)。",
};

inline constexpr NameListKind accountList{
    &store::TDM1::ADOQuery12,
    "银行账户",
    "银行账户设置",
    "银行账户列表",
    "新增银行账户",
    "银行账户名称",
    "账户名称",
    "select * from 银行账户",
    "select * from 银行账户 where 银行账户='{name}'",
    "insert into 银行账户([银行账户]) values ('{name}')",
    "银行账户不能为空！",
    "该银行账户已经存在！请重新设定一个新的银行账户！",
    "新增银行账户成功！",
    "确实删除当前银行账户？该操作不可恢复！",
    "删除当前银行账户成功！",
    "列表中没有银行账户，没有可以删除的银行账户！",
    "只有系统管理员有进行银行账户设置的权限！请用系统管理员身份登陆后进行银行账户设置操作！",
    "确定进行银行账户设置?(只有系统管理员可以进行此项操作)。",
};

} // namespace masterdata

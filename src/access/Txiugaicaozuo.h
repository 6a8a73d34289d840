#pragma once

#include "access/OperatorForm.h"

namespace operators {

// 修改操作人员: changes the operator the list window names before showing it. The password fields start
// empty; left empty they keep the stored password.
class Txiugaicaozuo : public OperatorForm {
    Q_OBJECT
public:
    explicit Txiugaicaozuo(QWidget* parent = nullptr);

    void setOldName(const QString& name) { oldName_ = name; }

    void FormShow() override;
    void BitBtn1Click() override;

private:
    QString oldName_;
};

} // namespace operators

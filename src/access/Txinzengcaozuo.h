#pragma once

#include "access/OperatorForm.h"

namespace operators {

// 新增操作人员: stays open after a save, ready for the next operator.
class Txinzengcaozuo : public OperatorForm {
    Q_OBJECT
public:
    explicit Txinzengcaozuo(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click() override;
};

} // namespace operators

#pragma once

#include "framework/uFindCode.h"

namespace shop::ui {

// The member picker: by code (codes that begin with the text) or by name (names that contain it).
class TFrmFindReader : public TFrmFindCode {
    Q_OBJECT
public:
    explicit TFrmFindReader(QWidget* parent = nullptr);
    void BtAddClick() override;

protected:
    shop::Dataset OpenList() override;
};

} // namespace shop::ui

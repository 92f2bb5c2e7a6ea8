#pragma once

#include "framework/uFindCode.h"

namespace shop::ui {

// Member levels, by rental threshold; 增加 adds a level on the spot.
class TFrmFindReaderSort : public TFrmFindCode {
    Q_OBJECT
public:
    explicit TFrmFindReaderSort(QWidget* parent = nullptr);
    void BtAddClick() override;

protected:
    shop::Dataset OpenList() override;
};

} // namespace shop::ui

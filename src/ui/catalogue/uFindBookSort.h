#pragma once

#include "framework/uFindCode.h"

namespace shop::ui {

// Main disc categories; 增加 adds a category on the spot.
class TFrmFindBookSort : public TFrmFindCode {
    Q_OBJECT
public:
    explicit TFrmFindBookSort(QWidget* parent = nullptr);
    void BtAddClick() override;

protected:
    shop::Dataset OpenList() override;
};

// Disc sub-categories; 增加 adds a sub-category on the spot.
class TFrmFindBookSorts : public TFrmFindCode {
    Q_OBJECT
public:
    explicit TFrmFindBookSorts(QWidget* parent = nullptr);
    void BtAddClick() override;

protected:
    shop::Dataset OpenList() override;
};

} // namespace shop::ui

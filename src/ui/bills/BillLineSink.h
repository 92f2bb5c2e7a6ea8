#pragma once

#include <QString>

namespace shop::ui {

// What the disc picker's "加入单据" talks to: the bill window that opened it.
class TBillLineSink {
public:
    virtual ~TBillLineSink() = default;
    // Puts the disc on a line of the bill (a new line when the current one already has a disc),
    // quantity 1, and posts it. False when the bill cannot take lines now.
    virtual bool AddBookToBill(const QString& code) = 0;
};

} // namespace shop::ui

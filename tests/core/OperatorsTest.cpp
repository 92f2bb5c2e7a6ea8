/*
 * Tests operator login, the operator lists and rights, and loading of the shop settings against a
 * test database. SetUp adds three operators to the ones the base fixture already holds (Admin
 * among them): Zhang with a null password, Li with a hashed one and Wang with one stored as text.
 * The login test feeds each code and password pair to CheckLogin and expects either the stored
 * code back or a refusal. The settings test relies on LoadShopSettings returning true only on the
 * call that inserted the default AcctInfo row.
 */
#include "TestDb.h"

#include "admin/Operators.h"
#include "admin/Passwords.h"
#include "data/Dataset.h"

namespace shop::test {
namespace {

class OperatorsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db.exec("insert into SystemUser (UseCode, UseName, Duty, Passwords) values ('Zhang', '张三', "
                "'操作员', null)");
        // Li's password is "abc". It is hashed and bound as a parameter, so the row holds only the
        // hash.
        db.exec("insert into SystemUser (UseCode, UseName, Duty, Passwords) values (?, '李四', '管理员', ?)",
                {"Li", HashPassword("abc")});
        // A password stored as text (as older data might hold) opens nothing.
        db.exec("insert into SystemUser (UseCode, UseName, Duty, Passwords) values ('Wang', '王五', "
                "'操作员', 'secret')");
    }
};

TEST_F(OperatorsTest, LoginChecksThePassword) {
    struct Case {
        const char* code;
        const char* password;
        // When this is not null it is the exact code CheckLogin must return, which can differ in
        // case and blanks from the typed code.
        const char* result; // nullptr: refused
    };
    const Case cases[] = {
        {"Admin", "", "Admin"},    // no password: empty box
        {"Admin", "   ", "Admin"}, // blanks are no password
        {"Admin", "x", nullptr},   // no password: anything typed fails
        {"Zhang", "", "Zhang"},    // a missing password is no password
        {"Zhang", "abc", nullptr},
        {"Li", "abc", "Li"},
        {"Li", "  abc  ", "Li"}, // blanks around are ignored
        {"Li", "ABC", nullptr},
        {"Li", "", nullptr},
        {"Li", "ab'c", nullptr}, // a quote is just a character
        {" Li ", "abc", "Li"},
        {"admin", "", "Admin"}, // codes compare without case; the stored code comes back
        {"Wang", "secret", nullptr},
        {"Nobody", "", nullptr},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with its code and password, so a failing row of the table can
        // be found.
        SCOPED_TRACE(std::string(c.code) + "/" + c.password);
        const auto got = CheckLogin(db, c.code, c.password);
        if (c.result) {
            // ASSERT stops this case before `*got` is read when the login was refused.
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, c.result);
        } else {
            EXPECT_FALSE(got);
        }
    }
    // Nothing stores or reads a password as text.
    const std::string stored = valueText(db.scalar("select Passwords from SystemUser where UseCode = 'Li'"));
    // The plain password must not appear in the column, and the value must carry the argon2id hash
    // prefix.
    EXPECT_EQ(stored.find("abc"), std::string::npos);
    EXPECT_TRUE(stored.starts_with("$argon2id$"));
}

TEST_F(OperatorsTest, CodesNamesAndRights) {
    // The codes come back sorted and include Admin from the base fixture.
    EXPECT_EQ(OperatorCodes(db), (std::vector<std::string>{"Admin", "Li", "Wang", "Zhang"}));
    EXPECT_EQ(OperatorName(db, "li"), "李四");
    EXPECT_FALSE(OperatorName(db, "Nobody"));

    // Modules 25 and -1 are left out of the result, and the rest come back ordered by module id.
    // Ifcheck -1 reads as true and 0 as false.
    db.exec("insert into UserModule (Usecode, ModuleId, Ifcheck) values ('Zhang', 7, -1), ('Zhang', 6, -1),"
            " ('Zhang', 0, 0), ('Zhang', 25, -1), ('Zhang', -1, -1)");
    const auto rights = OperatorRights(db, "Zhang");
    EXPECT_EQ(rights, (std::vector<std::pair<int, bool>>{{0, false}, {6, true}, {7, true}}));
    EXPECT_TRUE(OperatorRights(db, "Li").empty());
    // No UserModule rows are inserted for Admin here, yet 21 entries are expected.
    EXPECT_EQ(OperatorRights(db, "Admin").size(), 21u);
}

TEST_F(OperatorsTest, FirstStartInsertsTheDefaultSettingsAndTheNextStartReadsTheSame) {
    Session first;
    // True on the first start, because the default AcctInfo row was inserted by this call.
    EXPECT_TRUE(LoadShopSettings(db, first));
    EXPECT_EQ(first.SysCorpName, "Veldra光碟租借销管理 2006 Pro");
    EXPECT_EQ(first.SysRentType, 0);
    EXPECT_EQ(first.SysPianRent.toString(), "1.00");
    EXPECT_EQ(first.SysTianRent.toString(), "1.00");
    EXPECT_TRUE(first.SysIfExcced);
    EXPECT_FALSE(first.SysIfcheck);
    EXPECT_EQ(first.SysRowQty, 3);
    EXPECT_EQ(first.SysLspcQty, 0);
    EXPECT_EQ(valueInt(db.scalar("select count(*) from AcctInfo")), 1);
    Dataset row = db.query("select * from AcctInfo");
    EXPECT_FALSE(row.field("IfFine").asBool());
    EXPECT_TRUE(row.field("Ifrepeat").asBool());

    Session second;
    // False, because the row already exists. No second row is added and the count stays 1.
    EXPECT_FALSE(LoadShopSettings(db, second));
    EXPECT_EQ(valueInt(db.scalar("select count(*) from AcctInfo")), 1);
    EXPECT_EQ(second.SysCorpName, first.SysCorpName);
    EXPECT_EQ(second.SysPianRent, first.SysPianRent);
    EXPECT_EQ(second.SysTianRent, first.SysTianRent);
    EXPECT_EQ(second.SysRowQty, first.SysRowQty);
    EXPECT_EQ(second.SysIfExcced, first.SysIfExcced);

    // Ifcheck -1 and IfExcced 0 are stored as numbers and read back as true and false.
    db.exec("update AcctInfo set CorpName = '星光音像', Tel = '0571-1234', RentType = 1, TianRent = 0.5, "
            "Ifcheck = -1,"
            " IfExcced = 0, LspcQty = 2");
    Session third;
    // The return value is ignored here, because only the reloaded values matter.
    LoadShopSettings(db, third);
    EXPECT_EQ(third.SysCorpName, "星光音像");
    EXPECT_EQ(third.SysTel, "0571-1234");
    EXPECT_EQ(third.SysRentType, 1);
    EXPECT_EQ(third.SysTianRent.toString(), "0.50");
    EXPECT_TRUE(third.SysIfcheck);
    EXPECT_FALSE(third.SysIfExcced);
    EXPECT_EQ(third.SysLspcQty, 2);
}

} // namespace
} // namespace shop::test

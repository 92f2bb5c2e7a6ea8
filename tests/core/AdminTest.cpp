/*
 * Exercises operator administration and the shop parameters against a test database. AdminTest's
 * SetUp adds two operators beside the delivered Admin. Table-driven tests call reset before each
 * row, so every case starts from that same three-operator state. Helpers write rights rows into
 * UserModule and read them back as a string of digits, and also read the stored password text from
 * SystemUser. ParametersTest builds on RentalFixture to save and reload the single AcctInfo row
 * and checks that a Session copy changes only on a successful save; a last plain test covers the
 * whole-number parser and its range message.
 */
#include "RentalFixture.h"
#include "TestDb.h"

#include "admin/Operators.h"
#include "admin/Parameters.h"
#include "admin/Passwords.h"
#include "data/Bounds.h"
#include "data/Dataset.h"

#include <filesystem>

namespace shop::test {
namespace {

// The delivered Admin (super user, every right) and two more operators: Li with a password and
// every right but the operators' window, Zhang without password or rights rows.
class AdminTest : public DbTest {
protected:
    // The base SetUp has to run first, since the inserts below need its open database with Admin
    // already in it. Li's password goes in through HashPassword so that CheckLogin can later
    // verify "abc", while Zhang gets no UserModule rows at all.
    void SetUp() override {
        DbTest::SetUp();
        db.exec("insert into SystemUser (UseCode, UseName, Duty, Passwords) values (?, '李四', '管理员', ?)",
                {"Li", HashPassword("abc")});
        db.exec("insert into SystemUser (UseCode, UseName, Duty, Passwords) values ('Zhang', '张三', "
                "'操作员', null)");
        // Filling and then clearing one module gives Li ModuleCount rows in which only
        // OperatorRightModule is denied.
        ModuleRights li;
        li.fill(true);
        li[OperatorRightModule] = false;
        setRights("Li", li);
    }

    // A fresh copy again, for one row of a table of cases.
    void reset() {
        // The database is closed before its file is removed; SetUp then rebuilds the file and
        // reinserts Li and Zhang.
        db.close();
        std::filesystem::remove(dbPath());
        SetUp();
    }

    void setRights(const std::string& code, const ModuleRights& r) {
        // Deleting first makes setRights a replacement, not an addition, so the code ends with
        // exactly one row per module id from 0 to ModuleCount - 1.
        db.exec("delete from UserModule where Usecode = ?", {code});
        for (int n = 0; n < ModuleCount; ++n) {
            db.exec("insert into UserModule (Usecode, ModuleId, Ifcheck) values (?, ?, ?)",
                    {code, n, r[size_t(n)]});
        }
    }
    // "1" for a granted row, "0" for a denied one, "-" for a missing one, by module.
    std::string rightsRow(const std::string& code) {
        // A module that OperatorRights does not report stays '-', so an operator with no rows
        // reads as all dashes rather than all zeros.
        std::string s(ModuleCount, '-');
        for (const auto& [module, granted] : OperatorRights(db, code)) {
            s[size_t(module)] = granted ? '1' : '0';
        }
        return s;
    }
    int64_t count(const std::string& sql, std::initializer_list<Param> params = {}) {
        return valueInt(db.scalar(sql, params));
    }
    std::string storedPassword(const std::string& code) {
        return valueText(db.scalar("select Passwords from SystemUser where UseCode = ?", {code}));
    }

    // These are the rightsRow strings for "every module denied" and "every module granted".
    static const std::string allOff;
    static const std::string allOn;
};

const std::string AdminTest::allOff(ModuleCount, '0');
const std::string AdminTest::allOn(ModuleCount, '1');

TEST_F(AdminTest, DeleteProtectsTheSuperUserAndTheLastOperatorWhoCanGrant) {
    struct Case {
        const char* name;
        const char* adminDuty;
        bool liCanGrant; // Li's row for the operators' window
        const char* deleted;
        const char* refusal; // nullptr: deleted
    };
    // Zhang gets every right denied below, so only Admin and, when liCanGrant is set, Li hold the
    // operators' right. With Admin not the super user and Li lacking the right, Admin is the last
    // holder and is refused; with Li able to grant, Admin can go.
    const Case cases[] = {
        {"Admin as super user", "超级用户", true, "Admin", "此用户不能删除！"},
        {"code compared without case", "超级用户", true, "ADMIN", "此用户不能删除！"},
        {"Admin with another duty", "管理员", true, "Admin", nullptr},
        {"any other operator", "超级用户", false, "Li", nullptr},
        {"the last one who can grant", "管理员", false, "Admin",
         "该用户是最后一个拥有“操作员权限”的用户，不能删除！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // The deleted code is not always the one whose duty is set here, which is how the "any
        // other operator" row deletes Li while Admin is still the super user.
        db.exec("update SystemUser set Duty = ? where UseCode = 'Admin'", {c.adminDuty});
        // Zhang cannot grant either: only Admin and (maybe) Li hold the right.
        ModuleRights none{};
        setRights("Zhang", none);
        db.exec("update UserModule set Ifcheck = ? where Usecode = 'Li' and ModuleId = ?",
                {c.liCanGrant, OperatorRightModule});

        const auto result = DeleteOperator(db, c.deleted);
        if (c.refusal) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message, c.refusal);
            EXPECT_TRUE(result.error().isRefusal());
            // A refusal leaves all three operators, each with a full set of ModuleCount rights
            // rows.
            EXPECT_EQ(count("select count(*) from SystemUser"), 3);
            EXPECT_EQ(count("select count(*) from UserModule"), 3 * ModuleCount);
        } else {
            ASSERT_TRUE(result) << result.error().display();
            // A deletion removes both the operator and their rights rows, leaving the other two
            // operators' 2 × ModuleCount rows.
            EXPECT_EQ(count("select count(*) from SystemUser where UseCode = ?", {c.deleted}), 0);
            EXPECT_EQ(count("select count(*) from UserModule where Usecode = ?", {c.deleted}), 0);
            EXPECT_EQ(count("select count(*) from UserModule"), 2 * ModuleCount);
        }
    }
}

TEST_F(AdminTest, ANewOperatorHasEveryRightOffUntilGranted) {
    // Rows an earlier operator of that code left behind grant the new one nothing.
    db.exec("insert into UserModule (Usecode, ModuleId, Ifcheck) values ('Wang', 6, -1), ('Wang', 16, -1)");
    // Code, name and passwords are all padded with blanks; the checks below expect them trimmed to
    // "Wang", the name without blanks, and "pw".
    const auto added = AddOperator(db, {" Wang ", " 王五 ", "操作员", " pw ", " pw ", false});
    ASSERT_TRUE(added) << added.error().display();
    EXPECT_EQ(*added, "Wang");
    EXPECT_EQ(rightsRow("Wang"), allOff);
    EXPECT_EQ(OperatorName(db, "Wang"), "王五");
    EXPECT_TRUE(storedPassword("Wang").starts_with("$argon2id$"));
    EXPECT_EQ(CheckLogin(db, "Wang", "pw"), "Wang"); // stored without the blanks, as the login reads it

    ModuleRights rental{};
    rental[6] = true;
    // The lower-case "wang" still reaches Wang, so GrantRights matches codes without case.
    // Granting module 6 puts the only '1' at index 6 of the 21 characters.
    ASSERT_TRUE(GrantRights(db, "wang", rental));
    EXPECT_EQ(rightsRow("Wang"), "000000100000000000000");
    // The old leftover rows must not remain beside the new ones: exactly one row per module.
    EXPECT_EQ(count("select count(*) from UserModule where Usecode = 'Wang'"), ModuleCount);
}

TEST_F(AdminTest, TheOperatorDialogRefusesBadInputAndChangesNothing) {
    struct Case {
        OperatorInput input;
        const char* refusal;
    };
    // No reset between rows, so each refusal must leave SystemUser and Wang's rights exactly as
    // before, and the checks after the call confirm this. The "li" row is refused because it
    // matches Li's code without regard to case.
    const Case cases[] = {
        {{"", "王五", "操作员", "", "", false}, "用户数据不完整，请重新输入"},
        {{"Wang", "  ", "操作员", "", "", false}, "用户数据不完整，请重新输入"},
        {{"Wang", "王五", "", "", "", false}, "用户数据不完整，请重新输入"},
        {{"Wang", "王五", "操作员", "abc", "abd", false}, "密码不一致，请重新输入"},
        {{"Wang", "王五", "操作员", "abc", "abc ", false}, "密码不一致，请重新输入"}, // exact comparison
        {{"Wang", "王五", "操作员", "abc", "", true}, "密码不一致，请重新输入"}, // nothing to stand in for
        {{"li", "王五", "操作员", "", "", false}, "用户编码重复，请重新输入"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.code + "/" + c.input.password + "/" + c.input.confirm);
        const auto added = AddOperator(db, c.input);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().message, c.refusal);
        EXPECT_EQ(count("select count(*) from SystemUser"), 3);
        EXPECT_EQ(count("select count(*) from UserModule where Usecode = 'Wang'"), 0);
    }
}

TEST_F(AdminTest, ChangeKeepsTheStoredPasswordUnlessANewOneIsTypedTwice) {
    struct Case {
        const char* name;
        const char* code; // Li has the password "abc", Zhang none
        const char* password;
        const char* confirm;
        bool untouched; // the password box still holds the stand-in
        const char* refusal;
        const char* opensWith; // the password that opens the account afterwards
    };
    // With untouched set, the confirm box must match the stored password after trimming, as " abc
    // " does, and the stored hash is kept; blank boxes without untouched also keep it. Only two
    // equal new passwords replace it, and Zhang, who has none, accepts empty boxes either way.
    const Case cases[] = {
        {"not retyped", "Li", "", "", true, "密码不一致，请重新输入", "abc"},
        {"retyped wrong", "Li", "", "abd", true, "密码不一致，请重新输入", "abc"},
        {"retyped", "Li", "", " abc ", true, nullptr, "abc"},
        {"both boxes emptied", "Li", "", "", false, nullptr, "abc"},
        {"both boxes blank", "Li", "  ", "  ", false, nullptr, "abc"},
        {"a new one twice", "Li", "xyz", "xyz", false, nullptr, "xyz"},
        {"a new one differing", "Li", "xyz", "xy", false, "密码不一致，请重新输入", "abc"},
        {"none stored, nothing typed", "Zhang", "", "", false, nullptr, ""},
        {"none stored, stand-in kept", "Zhang", "", "", true, nullptr, ""},
        {"none stored, a new one", "Zhang", "k1", "k1", false, nullptr, "k1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        const std::string before = storedPassword(c.code);
        // Each code gets a distinct new name, so the refusal branch can tell that the name was not
        // written.
        const std::string name = c.code == std::string("Li") ? "李四改" : "张三改";
        const auto changed =
            ChangeOperator(db, c.code, {c.code, name, "管理员", c.password, c.confirm, c.untouched});
        if (c.refusal) {
            ASSERT_FALSE(changed);
            EXPECT_EQ(changed.error().message, c.refusal);
            EXPECT_NE(OperatorName(db, c.code), name);
        } else {
            ASSERT_TRUE(changed) << changed.error().display();
            EXPECT_EQ(OperatorName(db, c.code), name);
        }
        EXPECT_EQ(CheckLogin(db, c.code, c.opensWith), c.code);
        if (std::string(c.opensWith) == "abc") {
            // Byte equality with the text read before the change shows that the stored hash was
            // kept as it was, not rewritten.
            EXPECT_EQ(storedPassword(c.code), before); // untouched, not hashed again
        }
        // An empty opensWith means the account has no password, so no hash form is required of it.
        EXPECT_TRUE(*c.opensWith == 0 || storedPassword(c.code).starts_with("$argon2id$"));
    }
}

TEST_F(AdminTest, ANewCodeTakesTheRightsAlongAndTheSuperUserKeepsCodeAndDuty) {
    // The leftover row for Zhao's module 3 must not mix into the rights carried over from Li, so
    // rightsRow("Zhao") has to equal Li's old row exactly.
    db.exec("insert into UserModule (Usecode, ModuleId, Ifcheck) values ('Zhao', 3, -1)"); // left behind
    const std::string liRights = rightsRow("Li");
    // The password survives the rename because untouched is set and the confirm box matches Li's
    // stored "abc".
    ASSERT_TRUE(ChangeOperator(db, "Li", {"Zhao", "李四", "管理员", "", "abc", true}));
    EXPECT_FALSE(OperatorName(db, "Li"));
    EXPECT_EQ(rightsRow("Zhao"), liRights);
    EXPECT_EQ(count("select count(*) from UserModule where Usecode = 'Li'"), 0);
    EXPECT_EQ(CheckLogin(db, "Zhao", "abc"), "Zhao");

    // Taking another operator's code is refused; one's own code in other letters is not.
    auto taken = ChangeOperator(db, "Zhao", {"ZHANG", "李四", "管理员", "", "", false});
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().message, "用户编码重复，请重新输入");
    ASSERT_TRUE(ChangeOperator(db, "Zhao", {"ZHAO", "李四", "管理员", "", "", false}));
    EXPECT_EQ(OperatorCodes(db), (std::vector<std::string>{"Admin", "Zhang", "ZHAO"}));

    // For the super user, changing either the code to "Boss" or the duty away from super user is a
    // refusal, while changing only the name below succeeds.
    for (const OperatorInput& in : {OperatorInput{"Boss", "管理员", "超级用户", "", "", false},
                                    OperatorInput{"Admin", "管理员", "管理员", "", "", false}}) {
        const auto refused = ChangeOperator(db, "Admin", in);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().isRefusal());
    }
    ASSERT_TRUE(ChangeOperator(db, "Admin", {"Admin", "店长", "超级用户", "", "", false}));
    EXPECT_EQ(OperatorName(db, "Admin"), "店长");
}

TEST_F(AdminTest, GrantWritesTwentyOneRowsAtOnceOrNothing) {
    // 全清 + 授权: 21 rows, every one 0.
    ASSERT_TRUE(GrantRights(db, "Zhang", ModuleRights{}));
    EXPECT_EQ(count("select count(*) from UserModule where Usecode = 'Zhang' and Ifcheck = 0"), ModuleCount);
    EXPECT_EQ(rightsRow("Zhang"), allOff);
    ModuleRights all;
    all.fill(true);
    ASSERT_TRUE(GrantRights(db, "Zhang", all));
    EXPECT_EQ(rightsRow("Zhang"), allOn);
    EXPECT_EQ(count("select count(*) from UserModule where Usecode = 'Zhang' and Ifcheck = -1"), ModuleCount);

    // An engine failure half-way leaves the rows as they were.
    db.exec("create trigger NoTwelve before insert on UserModule when new.ModuleId = 12"
            " begin select raise(abort, 'disk full'); end");
    const auto failed = GrantRights(db, "Zhang", ModuleRights{});
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().isRefusal());
    EXPECT_EQ(rightsRow("Zhang"), allOn);
    db.exec("drop trigger NoTwelve");

    // Nobody else may open the operators' window once Zhang's rights are gone too: Admin can
    // still take it from himself while Zhang has it, but the last holder cannot lose it.
    ModuleRights noOperators = all;
    noOperators[OperatorRightModule] = false;
    ASSERT_TRUE(GrantRights(db, "Admin", noOperators));
    const auto last = GrantRights(db, "Zhang", noOperators);
    ASSERT_FALSE(last);
    EXPECT_EQ(last.error().message, "至少要保留一个用户拥有“操作员权限”，不能取消！");
    EXPECT_EQ(rightsRow("Zhang"), allOn);
    EXPECT_FALSE(GrantRights(db, "Nobody", all));
}

TEST_F(AdminTest, WhoCanOpenTheOperatorsWindow) {
    // Without a row for the module the item stays enabled, so such an operator counts.
    db.exec("delete from UserModule where Usecode = 'Admin' and ModuleId = ?", {OperatorRightModule});
    db.exec("update UserModule set Ifcheck = 0");
    EXPECT_TRUE(SomeoneCanOpenOperatorRights(db)); // Admin (no row) and Zhang (no rows at all)
    setRights("Zhang", ModuleRights{});
    EXPECT_TRUE(SomeoneCanOpenOperatorRights(db)); // Admin still
    // With a zero row now present for Admin, no operator is left who can open the window.
    db.exec("insert into UserModule (Usecode, ModuleId, Ifcheck) values ('Admin', ?, 0)",
            {OperatorRightModule});
    EXPECT_FALSE(SomeoneCanOpenOperatorRights(db));
}

TEST_F(AdminTest, BoxesFollowTheRowsAndKeepWhatNoRowSays) {
    ModuleRights shown;
    shown.fill(true);
    shown[20] = false;
    // RightsForBoxes starts from shown and lets each row override it. Rows 2 and 7 clear their
    // boxes; row 20, with -1, sets a box that shown had cleared. Module 30 lies outside the
    // ModuleCount boxes and leaves them all untouched, so the expected result is true everywhere
    // except 2 and 7.
    db.exec("insert into UserModule (Usecode, ModuleId, Ifcheck) values ('Zhang', 7, 0), ('Zhang', 2, 0),"
            " ('Zhang', 20, -1), ('Zhang', 30, 0)");
    const ModuleRights boxes = RightsForBoxes(db, "Zhang", shown);
    for (int n = 0; n < ModuleCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(boxes[size_t(n)], n != 2 && n != 7);
    }
    // Li's full set of rows from SetUp decides every box, including the denied operators' right.
    const ModuleRights li = RightsForBoxes(db, "Li", shown);
    EXPECT_FALSE(li[OperatorRightModule]);
    EXPECT_TRUE(li[0]);
}

TEST_F(AdminTest, OwnPasswordChange) {
    struct Case {
        const char* name;
        const char* code;
        const char* oldPassword;
        const char* newPassword;
        const char* confirm;
        const char* refusal;
        const char* opensWith;
    };
    // The old password is compared after trimming, but the two new ones are compared exactly, so
    // "n2 " and "n2" differ. The new password is stored trimmed, and two empty new boxes remove
    // it. Without a stored password, only an empty old box passes. For an unknown code the result
    // is the wrong-old-password refusal.
    const Case cases[] = {
        {"no password: old box empty", "Zhang", "", "n1", "n1", nullptr, "n1"},
        {"no password: anything typed is wrong", "Zhang", "x", "n1", "n1", "旧密码输入错误，请重新输入!", ""},
        {"old one right", "Li", "abc", "n2", "n2", nullptr, "n2"},
        {"old one with blanks", "Li", " abc ", "n2", "n2", nullptr, "n2"},
        {"old one wrong", "Li", "abd", "n2", "n2", "旧密码输入错误，请重新输入!", "abc"},
        {"old one missing", "Li", "", "n2", "n2", "旧密码输入错误，请重新输入!", "abc"},
        {"new ones differ", "Li", "abc", "n2", "n3", "两次输入密码不一致，请重新输入!", "abc"},
        {"new ones differ in blanks", "Li", "abc", "n2 ", "n2", "两次输入密码不一致，请重新输入!", "abc"},
        {"blanks around the new one", "Li", "abc", "  n4  ", "  n4  ", nullptr, "n4"},
        {"new ones empty", "Li", "abc", "", "", nullptr, ""},
        {"nobody", "Nobody", "", "n1", "n1", "旧密码输入错误，请重新输入!", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        const auto changed = ChangeOwnPassword(db, c.code, c.oldPassword, c.newPassword, c.confirm);
        if (c.refusal) {
            ASSERT_FALSE(changed);
            EXPECT_EQ(changed.error().message, c.refusal);
        } else {
            ASSERT_TRUE(changed) << changed.error().display();
        }
        if (c.opensWith) {
            EXPECT_EQ(CheckLogin(db, c.code, c.opensWith), c.code);
            // The login trims the typed password, so the same password padded with blanks also
            // opens the account.
            EXPECT_EQ(CheckLogin(db, c.code, std::string("  ") + c.opensWith + " "), c.code);
            const std::string stored = storedPassword(c.code);
            // The stored text is empty exactly when the account opens with an empty password;
            // otherwise it must be an argon2id hash.
            EXPECT_TRUE(stored.empty() == (*c.opensWith == 0));
            EXPECT_TRUE(stored.empty() || stored.starts_with("$argon2id$"));
        }
    }
}

class ParametersTest : public RentalFixture {};

TEST_F(ParametersTest, ConfirmingWithoutChangesKeepsTheRowAndTheSettings) {
    Session first;
    LoadShopSettings(db, first); // the default row, with its missing texts
    db.exec("update AcctInfo set IfExcced = 1, PianRent = 1.5");
    // Each field is recorded as its value's type index plus its text. A save that turned a null
    // into empty text, or an integer into a real number, would therefore change the string even if
    // the text looked the same.
    auto rowText = [this] {
        Dataset row = db.query("select * from AcctInfo");
        std::string s;
        for (int i = 0; i < row.fieldCount(); ++i) {
            const Value v = row.field(i).value();
            s += std::to_string(v.index()) + ":" + valueText(v) + "|";
        }
        return s;
    };
    const std::string before = rowText();
    Session s;
    // Saving what was just read must rewrite nothing, add no second row, and still fill the
    // Session from the stored values, shown here by PianRent as four decimals.
    ASSERT_TRUE(SaveShopParameters(db, ReadShopParameters(db), s));
    EXPECT_EQ(rowText(), before);
    EXPECT_EQ(intOf("select count(*) from AcctInfo"), 1);
    EXPECT_EQ(s.SysCorpName, first.SysCorpName);
    EXPECT_EQ(s.SysPianRent.toString4(), "1.5000");
    EXPECT_TRUE(s.SysIfExcced);
}

TEST_F(ParametersTest, EveryFieldIsStoredAndReloaded) {
    ShopParameters p = ReadShopParameters(db);
    p.corpName = "星光音像";
    p.tel = "0571-1234";
    p.fax = "0571-5678";
    p.addr = "文三路1号";
    p.remarks = "周一休息";
    p.ifExcced = false;
    p.rentType = 2; // 按碟片中的租价计算租金。
    p.pianRent = money("2.5");
    p.tianRent = money("0.75");
    p.ifcheck = true;
    p.rowQty = 5;
    p.lspcQty = 4;
    Session s;
    ASSERT_TRUE(SaveShopParameters(db, p, s));
    Dataset row = db.query("select * from AcctInfo");
    EXPECT_EQ(row.field("RentType").asInt(), 2);
    EXPECT_EQ(row.field("Fax").asText(), "0571-5678");
    EXPECT_EQ(row.field("Addr").asText(), "文三路1号");
    EXPECT_EQ(row.field("Remarks").asText(), "周一休息");
    // The booleans are stored as 0 and -1, the same values the rights rows use.
    EXPECT_EQ(row.field("IfExcced").asInt(), 0);
    EXPECT_EQ(row.field("Ifcheck").asInt(), -1);
    EXPECT_EQ(s.SysCorpName, "星光音像");
    EXPECT_EQ(s.SysTel, "0571-1234");
    EXPECT_EQ(s.SysRentType, 2);
    EXPECT_EQ(s.SysPianRent, money("2.5"));
    EXPECT_EQ(s.SysTianRent, money("0.75"));
    EXPECT_FALSE(s.SysIfExcced);
    EXPECT_TRUE(s.SysIfcheck);
    EXPECT_EQ(s.SysRowQty, 5);
    EXPECT_EQ(s.SysLspcQty, 4);
    const ShopParameters again = ReadShopParameters(db);
    EXPECT_EQ(again.remarks, "周一休息");
    EXPECT_EQ(again.rentType, 2);
}

TEST_F(ParametersTest, ARentOfFourDecimalsIsStoredAndUsedInTheNextRental) {
    ShopParameters p = ReadShopParameters(db);
    p.rentType = 1;
    p.tianRent = money("1.2345");
    ASSERT_TRUE(SaveShopParameters(db, p, session));
    EXPECT_DOUBLE_EQ(valueFloat(db.scalar("select TianRent from AcctInfo")), 1.2345);
    EXPECT_EQ(session.SysTianRent.toString4(), "1.2345");

    // With 2 in the rental's pair, the line total is 1.2345 × 2 = 2.4690. The price keeps all four
    // decimals through the save and into the rental.
    const std::string bill = rent("M1", {{"D1", 2}});
    EXPECT_EQ(
        valueMoney(db.scalar("select RentPrice from DetailBorrow where BillNo = ?", {bill})).toString4(),
        "1.2345");
    EXPECT_EQ(valueMoney(db.scalar("select Rentsum from DetailBorrow where BillNo = ?", {bill})).toString4(),
              "2.4690");
}

TEST_F(ParametersTest, NumbersOutOfRangeAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        void (*set)(ShopParameters&);
        const char* refusal;
    };
    // The money messages give a range of 0 to 999999.99, so one cent below zero and one million
    // yuan both fall outside it.
    const Case cases[] = {
        {"rent per disc below 0", [](ShopParameters& p) { p.pianRent = -Money::fromCents(1); },
         "每碟租金只能输入0到999999.99之间的数!"},
        {"rent per day too large", [](ShopParameters& p) { p.tianRent = Money::fromYuan(1'000'000); },
         "每天租金只能输入0到999999.99之间的数!"},
        {"receipt gap", [](ShopParameters& p) { p.rowQty = 21; }, "小票间距只能输入0到20之间的整数!"},
        {"negative left blanks", [](ShopParameters& p) { p.lspcQty = -1; }, "左空格只能输入0到40之间的整数!"},
        {"left blanks", [](ShopParameters& p) { p.lspcQty = 41; }, "左空格只能输入0到40之间的整数!"},
        {"rent rule", [](ShopParameters& p) { p.rentType = 3; }, "租金计算方式不正确！"},
    };
    Session loaded;
    LoadShopSettings(db, loaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row also changes corpName, so finding the old name in both the Session copy and the
        // database shows the refusal came before any write.
        ShopParameters p = ReadShopParameters(db);
        p.corpName = "改了";
        c.set(p);
        Session s = loaded;
        const auto saved = SaveShopParameters(db, p, s);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message, c.refusal);
        EXPECT_EQ(s.SysCorpName, loaded.SysCorpName);
        EXPECT_EQ(ReadShopParameters(db).corpName, loaded.SysCorpName);
    }
    // The bounds themselves are allowed.
    ShopParameters edge = ReadShopParameters(db);
    edge.pianRent = MaxLinePrice;
    edge.tianRent = Money();
    edge.rowQty = int(MaxReceiptGap);
    edge.lspcQty = int(MaxReceiptIndent);
    Session s;
    ASSERT_TRUE(SaveShopParameters(db, edge, s));
    EXPECT_EQ(s.SysPianRent, MaxLinePrice);
    EXPECT_EQ(s.SysLspcQty, 40);
}

TEST(AdminBounds, WholeNumbersWithinTheirRange) {
    struct Case {
        const char* text;
        int64_t max;
        bool ok;
        int64_t value;
    };
    // Blanks around the number are trimmed, so " 20 " is accepted. Negative, fractional, empty and
    // overflowing input are refused like a value above max, all with a message built from the
    // label and max.
    const Case cases[] = {{"0", 20, true, 0},
                          {" 20 ", 20, true, 20},
                          {"21", 20, false, 0},
                          {"-1", 20, false, 0},
                          {"1.5", 20, false, 0},
                          {"", 20, false, 0},
                          {"99999999999999999999", 40, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto n = ParseWholeNumber(c.text, "小票间距", c.max);
        ASSERT_EQ(bool(n), c.ok);
        if (c.ok) {
            EXPECT_EQ(*n, c.value);
        } else {
            EXPECT_EQ(n.error().message, "小票间距只能输入0到" + std::to_string(c.max) + "之间的整数!");
        }
    }
}

} // namespace
} // namespace shop::test

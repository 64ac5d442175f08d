// MARKETACCOUNTS: the cost and income accounts with the description of their type in the user's
// language. The third tab lists the accounts of one chosen type (0 until one is chosen).
#include "masterdata/masterprocedures.h"

#include <map>

#include <QFileInfo>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedfilenames.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/accounttypes.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv04 {

QString trimmedLatin1(const char *text, int size)
{
    QString s = QString::fromLatin1(text, size);
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

std::map<int, QString> accountTypeNames()
{
    std::map<int, QString> names;
    if (GLO_A01().isEmpty() || !ACCESS_MrA01().open())
        return names;
    rt::RecordFile &file = ACCESS_MrA01().file();
    const MrA01Record kept = A01();
    file.set(-1);
    while (file.next())
        names[A01().TypeOfDeduction] = trimmedLatin1(A01().Description, int(sizeof A01().Description));
    A01() = kept;
    ACCESS_MrA01().close();
    return names;
}

namespace {

class MARKETACCOUNTS final : public MasterBrowse
{
public:
    MARKETACCOUNTS()
        : MasterBrowse(QStringLiteral("MarketAccounts"), QStringLiteral("Accounts"), RELATE_MrAccs())
        , m_chosenType(ACCESS_MrA01().file().decl(), &m_type)
    {
        m_type = MrA01Record{};
        openAlso(RELATE_MrMDed());
        addJoin(ACCESS_MrA01(), QStringLiteral("A01:TypeOfDeductionKey"), {"Accs:TypeOfDeduction"});
        setFormat(QStringLiteral("24L(2)|M~Code~@s4@106L(2)|M~Account~@s25@106L(2)|M~Account Type~@s40@"));
        addColumn(QStringLiteral("Accs:AccCode"));
        addColumn(QStringLiteral("Accs:Description"));
        addColumn(QStringLiteral("A01:Description"));
        addHidden(QStringLiteral("Accs:AccNumber"));
        addHidden(QStringLiteral("Accs:TypeOfDeduction"));
        addHidden(QStringLiteral("A01:TypeOfDeduction"));
        addTab(QStringLiteral("&Account Code"), QStringLiteral("Accs:AccCodeKey"));
        addTab(QStringLiteral("Desc&ription"), QStringLiteral("Accs:DescriptionKey"));
        const int types = addTab(QStringLiteral("Account &Types"), QStringLiteral("Accs:TypeOfDeductionKey"),
                                 rt::LocatorKind::Step);
        addRange(types, QStringLiteral("Accs:TypeOfDeduction"), m_chosenType, QStringLiteral("A01:TypeOfDeduction"));
        m_selectType = addTabButton(types, QStringLiteral("Select a Type"));
        setTip(m_selectType, QStringLiteral("Select a single type to filter on"));
        setDesignSize(QSize(199, 180));
        setUpdateProcedure([] { ::EDITACCOUNTS(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        window.on(rt::Event::Accepted, m_selectType, [this, &browse] {
            const int request = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            ::SELECTACCOUNTTYPES();
            GLOBALREQUEST() = request;
            if (GLOBALRESPONSE() == ResponseCompleted)
                m_type.TypeOfDeduction = A01().TypeOfDeduction;
            browse.refresh(true);
        });
    }

    MrA01Record m_type;              // the chosen type; 0 each time the window opens
    rt::RecordFile m_chosenType;     // m_type as the third tab's range reads it
    int m_selectType = 0;
};

} // namespace

std::unique_ptr<rt::Window> marketAccountsWindow()
{
    return MARKETACCOUNTS().declareWindow();
}

} // namespace zrv04

void MARKETACCOUNTS()
{
    // GLO:A01 names the account types of the language the user works in: the frame sets it at
    // start-up and whenever the language changes, on its own thread. Setting it here would write
    // that process-wide name while other procedure threads read it.
    (void)zrv04::installAccountTypes(QFileInfo(GLO_A01()).absolutePath());
    zrv04::MARKETACCOUNTS().run();
}

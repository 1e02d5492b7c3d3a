#pragma once
// A database for the service card's lines: the clients' fixture with the stock tables and the saved
// queries the line reads, a small catalogue (goods sold by the piece and the pack, a service, a
// certificate with a set of three services, a deposit, a subscription of five services, a
// correction line), two stock places, and a card whose lines the tests add. FixtureCard is the
// card as the line page sees it, over the card's line query of [Options].

#include <memory>

#include "ClientsDatabase.h"
#include "records/RecordsetDoc.h"
#include "service/ReservCard.h"

class LineDatabase : public ClientsDatabase
{
public:
    LineDatabase();
    // The card's number ([SalesMaster].ID).
    static constexpr int kCard = 40;
    // A line of the card; its ID.
    int AddLine(const wxString& articul, double quantity, const wxString& extraColumns = wxString(),
                const wxString& extraValues = wxString(), int number = kCard);
};

class FixtureCard : public IReservCard
{
public:
    explicit FixtureCard(int number = LineDatabase::kCard);

    int clientId = 7;
    double clientDiscount = 0;
    int programs = 1;
    ole::DateTime date{2011, 3, 15, 0, 0, 0};
    bool useInnerPrice = false;
    bool employeeSale = false;
    bool certificates = true;
    int number;
    int certificateLines = 0;
    int specialLineUpdates = 0;
    bool modified = false;

    int GetClientID() const override { return clientId; }
    double GetClientDiscount() const override { return clientDiscount; }
    int GetDiscountingPrograms() const override { return programs; }
    int GetDiscountingType() const override { return 1; }
    ole::DateTime GetCardDate() const override { return date; }
    bool GetUseInnerPrice() const override { return useInnerPrice; }
    bool IsEmployeeSale() const override { return employeeSale; }
    int GetStockBalanceFormat() const override { return 0; }
    bool UseCertificates() const override { return certificates; }
    int GetCardNumber() const override { return number; }
    int GetCertificateLinesCount() const override { return certificateLines; }
    void CountCertificateLines() override;
    int GetClientCardID() override;
    void UpdateSpecialLines() override { ++specialLineUpdates; }
    CRecordsetDoc& GetLinesDocument() override;
    void RequeryLines() override;
    void SetModifiedFlag(bool value = true) override { modified = value; }

private:
    std::unique_ptr<CRecordsetDoc> m_lines;
};

// What the trade rules' tests share: a fresh data set with the files the rules read open on the
// calling thread, and builders for the few master and trade records each test needs.
#pragma once

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/tests/dictionarytestsupport.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace tradetest {

using dicttest::setText;

class TradeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static void addVat(const char *code, float rate);
    // A cost account of the given kind; returns its number.
    static qint32 addAccount(const char *code, quint16 type);
    static void addDeduction(qint32 market, quint32 crop, quint16 sequence, qint32 account, const char *amount,
                             quint8 deductType = 1);
    static quint32 addPack(double units);
    static void addTariff(quint32 transporter, qint32 market, quint32 crop, quint32 pack, int from, int to,
                          const char *cost, const char *vatCode = "", const char *vatStatus = "");
    // A stored note; returns its header number.
    static quint32 addNote(const char *number, double sales, double deductions, double paid = 0);
    // Reads the note into the MrDelNH buffer.
    static MrDelNHRecord storedNote(const char *number);
    static rt::Decimal outstanding(const MrDelNHRecord &note);
    static rt::Decimal money(const char *text);

    dicttest::DataSet m_dataSet;
};

} // namespace tradetest

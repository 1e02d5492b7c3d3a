#pragma once
// The script host's maintenance scenarios that start-up runs. The scripting subsystem replaces
// this file with the script host.

class CScripter
{
public:
    // The periodic automatic backup.
    void RunAutoBackup();
    // Deletes [Sales] rows whose [SalesMaster] row is missing.
    void DeleteOrphanSales();
    // Adds this month's rate 1.0 of the base currency when it is missing.
    void EnsureCurrencyRate();
};

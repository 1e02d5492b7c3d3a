#pragma once
// The AMC-100K register's driver library as the program calls it: C functions found by name,
// texts as zero-terminated single-byte Windows-1251 strings. An int result of 1 means success.

extern "C" {
using AmcConnectKKM = int(int port);
using AmcSetSupplierCode = void(const char* code);
using AmcClearTitle = void();
using AmcAddTitleLine = int(const char* line);
using AmcClearBottom = void();
using AmcAddBottomLine = int(const char* line);
using AmcAddSale = int(const char* name, double unitPrice, double quantity, int kind);
using AmcGetSalesCount = int();
using AmcSendSales = int();
using AmcClearSales = void();
using AmcGetErrorMsg = const char*();
using AmcDisconnectKKM = void();
}

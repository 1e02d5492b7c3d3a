# The compaction of the database file, the document archive and its dialog, the check of the
# sale lines' invoices and the move of demonstration dates to this month: the logic without a
# window, then the archive's dialog.
velmora_library(maintenancecore SOURCES Compaction.cpp DocArchive.cpp InvoiceCheck.cpp DemoActualize.cpp
  DEPS scriptingcore appcore)
velmora_library(maintenanceui SOURCES DocArchiveDlg.cpp DEPS maintenancecore appui ui_wx WX)

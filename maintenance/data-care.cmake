# The compaction of the database file, the document archive and its dialog, the check of the
# sale lines' invoices and the move of demonstration dates to this month.
list(APPEND MAINTENANCE_SOURCES Compaction.cpp DocArchive.cpp InvoiceCheck.cpp DemoActualize.cpp)
list(APPEND MAINTENANCE_UI_SOURCES DocArchiveDlg.cpp)

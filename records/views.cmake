# The views of the record framework: lists, pages, split frames, the picture control, tree item
# data, the common dialogs and the product group list that the rule pages share. What they decide without a window goes into `records`.
list(APPEND RECORDS_SOURCES
  ListLogic.cpp ListLayout.cpp RecRowCache.cpp PictureLayout.cpp TreeFill.cpp DialogLogic.cpp
  ProductGroupList.cpp)
list(APPEND RECORDS_UI_SOURCES
  ListViewEx.cpp RecListView.cpp RecPage.cpp RecPageView.cpp NewRecordPropSheet.cpp SplitFrame.cpp
  MasterRecView.cpp
  MBitmap.cpp TreeItemData.cpp AutoChoiceDlg.cpp CheckTimePeriod.cpp EnterDialog.cpp
  FindFastDlg.cpp PageSheet.cpp ProductGroupChoice.cpp)

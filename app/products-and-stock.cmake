# The catalogue and the stock: the program runs the stock rebuild from its menu and for
# "RunScript(recalc_stock_balance)", and binds the stock pages of the reports at its start.
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE productscore productsui productswindow stockcore
               stockpages stockui)

# The catalogue and the stock: the program runs the stock rebuild from its menu and for
# "RunScript(recalc_stock_balance)".
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE productscore productsui productswindow stockcore stockui)

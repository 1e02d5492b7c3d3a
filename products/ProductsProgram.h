#pragma once
// What the program wires of the catalogue at start-up: the products window's document template
// (the form opener finds it by the type name "Products"), the editor pages, the group sheet and
// the price formation that the catalogue document reaches through its hooks.

#include <functional>

class wxDocManager;
class wxImageList;
class wxWindow;

// images: the program's shared image list for the group tree; parent: the window the sheets
// open over (the main window).
void RegisterProductsTemplates(wxDocManager& manager, std::function<wxImageList*()> images,
                               std::function<wxWindow*()> parent);

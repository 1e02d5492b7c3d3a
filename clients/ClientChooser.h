#pragma once
// The client chooser of the pages that name a client: the code edit, a record spin button put
// beside it, and the box of client names, linked so that a code typed, a step of the spin button
// or a name chosen all move to the same client of [ClientsQuery].

class CDaoComboBox;
class CEditEx;
class CRecSpinButton;

// Makes the spin button (the given id) after the code edit in its row and links the three; the
// code edit starts empty. The spin button belongs to the edit's parent.
CRecSpinButton* AttachClientChooser(CEditEx* code, CDaoComboBox* client, int spinId);

#pragma once
// Whoever must react when a record spin control moves to another row (a line page pricing the
// chosen product, a card header recalculating the client's discount) registers one of these.

class CRecSpinCtrl;

class CRecSpinListener
{
public:
    virtual void OnRecSpinChanged(CRecSpinCtrl* control) = 0;
    virtual ~CRecSpinListener() = default;
};

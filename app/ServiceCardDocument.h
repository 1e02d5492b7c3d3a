#pragma once
// What the form opener asks of the older client-service document (template "Cervice"), which is
// built above the core: whether it edits a stored card and which, and loading a card into it.

class IServiceCardDocument
{
public:
    virtual ~IServiceCardDocument() = default;

    virtual bool IsEditMode() const = 0;
    virtual int GetNumber() const = 0;
    virtual void OpenServiceCardForEdit(int number, int unused) = 0;
};

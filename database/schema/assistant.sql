-- The assistant's history of pages the user has visited. The program only ever empties it (the
-- maintenance command "Очистка истории Помощника").
CREATE TABLE [AssistantVisited] (
    [ID] COUNTER PRIMARY KEY,
    [PageName] TEXT(255),
    [VisitTime] DATETIME
);

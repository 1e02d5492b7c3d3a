-- The currency codes known to the rate table, offered for norms and invoice prices.
SELECT DISTINCT cr.[Currency]
FROM [CurrencyRates] AS cr
WHERE cr.[Currency] Is Not Null

// Positions along one axis of the chart: categories, or value ticks with a 1-2-5 step.
#pragma once

#include <vector>

class ChartDataSource
{
public:
    virtual ~ChartDataSource() = default;

    virtual double GetPosition(int i) const { return 0.0; }
    virtual double GetMinorPosition(int i) const { return 0.0; }
    virtual double GetTickPosition(int i) const { return 0.0; }
    virtual void Build() {}
    virtual void Reset();
    virtual int GetCount() const { return 0; }
    virtual int GetMinorCount() const { return 0; }
    virtual int GetTickCount() const { return 0; }

    void Set(double maximum, double minimum, int count);
    double GetMax() const { return m_maximum; }
    double GetMin() const { return m_minimum; }

protected:
    std::vector<double> m_positions;
    double m_maximum = 0.0;
    double m_minimum = 0.0;
    int m_count = 0;
};

// Categories 1 … count; category i is centred at i + 0.5 of the axis.
class CategoryAxisSource : public ChartDataSource
{
public:
    double GetPosition(int i) const override { return m_positions[i] - 0.5; }
    double GetMinorPosition(int i) const override { return m_positions[i]; }
    double GetTickPosition(int i) const override { return m_positions[i]; }
    void Build() override;
    int GetCount() const override { return static_cast<int>(m_positions.size()); }
    int GetMinorCount() const override { return static_cast<int>(m_positions.size()) - 1; }
    int GetTickCount() const override { return static_cast<int>(m_positions.size()); }
};

// Ticks between the smallest and the largest total, widened to whole steps.
class ValueAxisSource : public ChartDataSource
{
public:
    double GetPosition(int i) const override { return m_positions[i]; }
    double GetMinorPosition(int i) const override { return m_positions[i] - m_step / 2; }
    double GetTickPosition(int i) const override { return m_positions[i]; }
    void Build() override;
    int GetCount() const override { return static_cast<int>(m_positions.size()); }
    int GetMinorCount() const override { return static_cast<int>(m_positions.size()); }
    int GetTickCount() const override { return static_cast<int>(m_positions.size()); }

    double GetStep() const { return m_step; }

private:
    double m_step = 0.0;
};

// The decimal exponent of range as "%.0e" writes it, less one: 900 gives 1, 950 gives 2.
int TickExponent(double range);

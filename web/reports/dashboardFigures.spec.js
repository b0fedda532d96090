import { describe, expect, it } from 'vitest'
import { inTimeZone, TIME_ZONES } from '../kit/testing/frame.js'
import {
  budgetAlerts,
  budgetForecasts,
  dashboardDates,
  goalDuration,
  goalHours,
  goalPercent,
  greeting,
  shortDuration,
  todayBreakdown,
  trendPercents,
  weekdayHours,
} from './dashboardFigures.js'
import { clientText, projectEntries, remainingLine, revenueOf, routeProjectId } from './projectDetailFigures.js'

describe.each(TIME_ZONES)('the dashboard in %s', (tz) => {
  // [local now as (y, m, d, h, min), today, Monday, month start, last week, trend weeks]
  it.each([
    [
      [2024, 2, 6, 10, 0],
      '2024-03-06',
      '2024-03-04',
      '2024-03-01',
      ['2024-02-26', '2024-03-03'],
      [['2024-02-12', '2024-02-18', '12/2'], ['2024-02-19', '2024-02-25', '19/2'], ['2024-02-26', '2024-03-03', '26/2'], ['2024-03-04', '2024-03-06', '4/3']],
    ],
    [
      [2024, 2, 10, 23, 30],
      '2024-03-10',
      '2024-03-04',
      '2024-03-01',
      ['2024-02-26', '2024-03-03'],
      [['2024-02-12', '2024-02-18', '12/2'], ['2024-02-19', '2024-02-25', '19/2'], ['2024-02-26', '2024-03-03', '26/2'], ['2024-03-04', '2024-03-10', '4/3']],
    ],
    [
      [2024, 3, 1, 0, 15],
      '2024-04-01',
      '2024-04-01',
      '2024-04-01',
      ['2024-03-25', '2024-03-31'],
      [['2024-03-11', '2024-03-17', '11/3'], ['2024-03-18', '2024-03-24', '18/3'], ['2024-03-25', '2024-03-31', '25/3'], ['2024-04-01', '2024-04-01', '1/4']],
    ],
  ])('at %j the days are local', async (parts, today, weekStart, monthStart, lastWeek, trend) => {
    await inTimeZone(tz, () => {
      const d = dashboardDates(new Date(...parts))
      expect(d).toEqual({
        today,
        weekStart,
        monthStart,
        lastWeek: { start: lastWeek[0], end: lastWeek[1] },
        trend: trend.map(([start, end, label]) => ({ start, end, label })),
      })
    })
  })

  it('puts each entry on the local weekday of its start, near midnight too', async () => {
    await inTimeZone(tz, () => {
      const at = (...p) => new Date(...p).toISOString()
      const entries = [
        { start_time: at(2024, 2, 3, 23, 59), duration: 3600 }, // last week's Sunday
        { start_time: at(2024, 2, 4, 23, 50), duration: 1800 }, // Monday
        { start_time: at(2024, 2, 5, 0, 10), duration: 7200 }, // Tuesday
        { start_time: at(2024, 2, 6, 23, 59), duration: 900 }, // Wednesday, today
        { start_time: at(2024, 2, 7, 0, 1), duration: 3600 }, // tomorrow
        { start_time: '2024-03-05T09:00:00+0530', duration: 3600 }, // no time: on no day
        { start_time: '2024-02-31T09:00:00', duration: 3600 }, // filed under a day the week has not
      ]
      expect(weekdayHours(entries, '2024-03-04', '2024-03-06')).toEqual([0.5, 2, 0.25, 0, 0, 0, 0])
    })
  })

  it('greets by the local hour', async () => {
    await inTimeZone(tz, () => {
      expect([0, 11, 12, 17, 18, 23].map((h) => greeting(new Date(2024, 2, 6, h, 59)))).toEqual([
        'Good morning',
        'Good morning',
        'Good afternoon',
        'Good afternoon',
        'Good evening',
        'Good evening',
      ])
    })
  })
})

describe('the duration forms', () => {
  it.each([
    [0, '0m', '0h 0m'],
    [59, '0m', '0h 0m'],
    [2700, '45m', '0h 45m'],
    [3599, '59m', '0h 59m'],
    [3600, '1h 0m', '1h 0m'],
    [7380, '2h 3m', '2h 3m'],
    [36000 + 59, '10h 0m', '10h 0m'],
    [-60, '0m', '0h 0m'],
  ])('%i s: short %j, goal %j', (seconds, short, goal) => {
    expect(shortDuration(seconds)).toBe(short)
    expect(goalDuration(seconds)).toBe(goal)
  })
})

const projects = [
  { id: 1, name: 'Alpha', color: '#111111' },
  { id: 2, name: 'Beta', color: '#222222' },
]
const lookup = (id) => projects.find((p) => p.id === id)

describe("today's breakdown", () => {
  it('gives each project its share of the day, unknown projects included', () => {
    const report = {
      totalSeconds: 14400,
      byProject: [
        { project_id: 1, total_seconds: 10800 },
        { project_id: 9, total_seconds: 3600 },
        { project_id: 2, total_seconds: 0 },
      ],
    }
    expect(todayBreakdown(report, lookup)).toEqual([
      { id: 1, name: 'Alpha', color: '#111111', hours: 3, percent: 75 },
      { id: 9, name: 'Unknown', color: '#6B7280', hours: 1, percent: 25 },
    ])
  })

  it.each([[{ totalSeconds: 0, byProject: [{ project_id: 1, total_seconds: 0 }] }], [{ totalSeconds: 60, byProject: [] }]])(
    'is empty without time (%j)',
    (report) => expect(todayBreakdown(report, lookup)).toEqual([]),
  )
})

describe('goals', () => {
  it.each([
    ['6', 8, 6],
    [undefined, 8, 8],
    ['', 40, 40],
    ['0', 8, 8],
    ['abc', 40, 40],
    ['7.5', 8, 7.5],
  ])('the setting %j reads as %j', (text, fallback, hours) => {
    expect(goalHours(text, fallback)).toBe(hours)
  })

  it('measures the share of the goal, beyond 100 too', () => {
    expect(goalPercent(3 * 3600, 6)).toBe(50)
    expect(goalPercent(12 * 3600, 6)).toBe(200)
    expect(goalPercent(undefined, 8)).toBe(0)
  })
})

describe('budget alerts and forecasts', () => {
  const budgeted = (id, budget, extra = {}) => ({ id, name: `P${id}`, color: '#000', budget_hours: budget, ...extra })
  const list = [
    budgeted(1, 100),
    budgeted(2, 100),
    budgeted(3, 100),
    budgeted(4, 100, { archived: true }),
    budgeted(5, 100),
    budgeted(6, 0),
    budgeted(7, null),
    budgeted(8, 100),
  ]
  const statuses = {
    1: { hours_used: 75, pace: 'ahead' },
    2: { hours_used: 92, pace: 'on_track' },
    3: { hours_used: 80, pace: 'behind' },
    4: { hours_used: 90.5, pace: 'complete' },
    5: { hours_used: 90, pace: null },
    6: { hours_used: 50 },
    7: { hours_used: 50 },
  }

  it('lists the projects above 75 %, highest first, over budget above 90 %', () => {
    const rows = budgetAlerts(list, statuses).map((r) => [r.project.id, r.percent, r.over])
    expect(rows).toEqual([
      [2, 92, true],
      [4, 90.5, true],
      [5, 90, false],
      [3, 80, false],
    ])
  })

  it('forecasts the first five budgeted projects with a status, with the pace and share tones', () => {
    const rows = budgetForecasts(list, statuses).map((r) => [r.project.id, r.pace.text, r.pace.tone, r.tone])
    expect(rows).toEqual([
      [1, 'Ahead', 'success', 'normal'],
      [2, 'On track', 'accent', 'error'],
      [3, 'Behind', 'error', 'warning'],
      [4, 'Complete', 'success', 'error'],
      [5, 'No data', 'muted', 'warning'],
    ])
  })

  it('scales the trend weeks to the largest, and to one hour when all are smaller', () => {
    expect(trendPercents([{ hours: 5 }, { hours: 10 }]).map((r) => r.percent)).toEqual([50, 100])
    expect(trendPercents([{ hours: 0 }, { hours: 0.5 }]).map((r) => r.percent)).toEqual([0, 50])
  })
})

describe("a project's screen", () => {
  it.each([
    ['1', 1],
    ['42', 42],
    ['0', null],
    ['abc', null],
    ['-3', null],
    ['1.5', null],
    ['', null],
    [undefined, null],
    ['99999999999999999999', null],
  ])('the route id %j is %j', (param, id) => {
    expect(routeProjectId(param)).toBe(id)
  })

  it.each([
    [{ budget_amount: 5000, hourly_rate: 100 }, 36000, 5000],
    [{ budget_amount: 0, hourly_rate: 100 }, 5400, 150],
    [{ budget_amount: null, hourly_rate: 80 }, 0, 0],
  ])('%j with %i s earns %j', (project, seconds, revenue) => {
    expect(revenueOf(project, seconds)).toBe(revenue)
  })

  it('names the client, or says there is none or it is gone', () => {
    const byId = (id) => (id === 1 ? { name: 'Acme' } : undefined)
    expect([{ client_id: 1 }, { client_id: null }, { client_id: 2 }].map((p) => clientText(p, byId))).toEqual([
      'Acme',
      'No client',
      'Unknown client',
    ])
  })

  it.each([
    [{ hours_remaining: 12.34, pace: 'ahead' }, '12.3h remaining - ahead of schedule'],
    [{ hours_remaining: 5, pace: 'on_track' }, '5.0h remaining - on track'],
    [{ hours_remaining: 5, pace: 'behind' }, '5.0h remaining - behind schedule'],
    [{ hours_remaining: 0, pace: 'complete' }, '0.0h remaining - complete'],
    [{ hours_remaining: 3, pace: null }, '3.0h remaining'],
    [{ hours_remaining: null, pace: 'ahead' }, ''],
  ])('%j reads %j', (status, line) => {
    expect(remainingLine(status)).toBe(line)
  })

  it("keeps the project's entries, latest start first, by the instants their starts stand for", () => {
    const entries = [
      { id: 1, project_id: 1, start_time: '2024-03-01T10:00:00Z' },
      { id: 2, project_id: 2, start_time: '2024-03-05T10:00:00Z' },
      { id: 3, project_id: 1, start_time: '2024-03-04T10:00:00Z' },
      { id: 4, project_id: 1, start_time: '2024-03-04T10:30:00+05:30' }, // 05:00 UTC
      { id: 5, project_id: 1, start_time: 'no time' },
    ]
    expect(projectEntries(entries, 1).map((e) => e.id)).toEqual([3, 4, 1, 5])
  })
})

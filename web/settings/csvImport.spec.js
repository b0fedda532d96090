// The CSV readers of the import panel: rows and cells, columns by name, the
// day order of dates, dates, times and durations, and one small file per layout.
import { describe, expect, it } from 'vitest'
import { inTimeZone, TIME_ZONES } from '@/kit/testing/frame.js'
import {
  DAY_FIRST,
  detectDateOrder,
  fileDateOrder,
  findCsvColumn,
  MONTH_FIRST,
  normalizeImportDate,
  normalizeImportTime,
  parseClockifyCsv,
  parseCsvRows,
  parseDurationText,
  parseGenericCsv,
  parseHarvestCsv,
  parseTogglCsv,
} from './csvImport.js'

describe('parseCsvRows', () => {
  it.each([
    ['a quoted comma stays one cell, without the quotes', 'a,"b, c",d', [['a', 'b, c', 'd']]],
    ['a doubled quote leaves no quote', '"say ""hi""",x', [['say hi', 'x']]],
    ['cells are trimmed', ' a , b ', [['a', 'b']]],
    ['blank and empty lines are dropped, CR too', 'h1,h2\r\n\n   \r\n1,2\r\n', [['h1', 'h2'], ['1', '2']]],
    ['an empty cell at the end stays', 'a,', [['a', '']]],
  ])('%s', (_name, text, rows) => {
    expect(parseCsvRows(text)).toEqual(rows)
  })
})

describe('findCsvColumn', () => {
  const header = ['Project Code', 'Start date', 'Project', 'Client project', ' DATE ']
  it.each([
    ['an exact header wins over a contained one', ['project'], 2],
    ['the first name that equals wins, in the order given', ['date', 'start date'], 4],
    ['without an exact one, the leftmost containing cell', ['proj'], 0],
    ['names are tried in order for containment too', ['client', 'proj'], 3],
    ['no column', ['hours'], -1],
  ])('%s', (_name, names, index) => {
    expect(findCsvColumn(header, ...names)).toBe(index)
  })
})

describe('detectDateOrder', () => {
  const file = (...dates) => [['Start date'], ...dates.map((d) => [d])]
  it.each([
    ['25/12/2024 is day first', file('25/12/2024'), 0, DAY_FIRST],
    ['12/25/2024 is month first', file('12/25/2024'), 0, MONTH_FIRST],
    ['only 03/04/2024 is ambiguous', file('03/04/2024', '03/04/2024'), 0, null],
    ['the first deciding row decides', file('01.02.24', 'x', '13.01.24', '01/13/2024'), 0, DAY_FIRST],
    ['no column is ambiguous', file('25/12/2024'), -1, null],
    ['the header row is not read', [['25/12/2024'], ['01/02/2024']], 0, null],
  ])('%s', (_name, rows, column, order) => {
    expect(detectDateOrder(rows, column)).toBe(order)
  })
})

describe('normalizeImportDate', () => {
  it.each([
    ['7.3.24 with DD/MM/YYYY', '7.3.24', DAY_FIRST, '2024-03-07'],
    ['7.3.24 with MM/DD/YYYY', '7.3.24', MONTH_FIRST, '2024-07-03'],
    ['03/04/2024 month first', '03/04/2024', MONTH_FIRST, '2024-03-04'],
    ['a first number above 12 is the day, whatever the order', '25/12/2024', MONTH_FIRST, '2024-12-25'],
    ['a second number above 12 is the day, whatever the order', '12/25/2024', DAY_FIRST, '2024-12-25'],
    ['Y-M-D is padded', ' 2024-3-7 ', MONTH_FIRST, '2024-03-07'],
  ])('%s', (_name, cell, order, date) => {
    expect(normalizeImportDate(cell, order)).toBe(date)
  })

  it.each(TIME_ZONES)('empty or unreadable cells are the local today, and parsed text its local date (%s)', async (tz) => {
    await inTimeZone(tz, () => {
      // 23:30 local on 2025-03-07: a UTC date would be another day in most zones.
      const now = new Date(2025, 2, 7, 23, 30)
      expect(normalizeImportDate('', MONTH_FIRST, now)).toBe('2025-03-07')
      expect(normalizeImportDate('someday', MONTH_FIRST, now)).toBe('2025-03-07')
      expect(normalizeImportDate('March 9, 2025 23:30', MONTH_FIRST, now)).toBe('2025-03-09')
    })
  })
})

describe('normalizeImportTime', () => {
  it.each([
    ['12:30 AM', '00:30:00'],
    ['12:05 PM', '12:05:00'],
    ['1:05 pm', '13:05:00'],
    ['9:15', '09:15:00'],
    ['09:15:42', '09:15:42'],
    ['11:00:05am', '11:00:05'],
    ['25:10', '25:10:00'],
    ['abc', '00:00:00'],
    ['', '00:00:00'],
  ])('%s gives %s', (cell, time) => {
    expect(normalizeImportTime(cell)).toBe(time)
  })
})

describe('parseDurationText', () => {
  it.each([
    ['1:30', 5400],
    ['1:30:15', 5415],
    ['1.5', 5400],
    ['', 0],
    ['0:00:01', 1],
    ['2h', 7200],
    ['1:xx', 0],
    ['1:2:3:4', 3600],
    ['abc', 0],
  ])('%j gives %d', (cell, seconds) => {
    expect(parseDurationText(cell)).toBe(seconds)
  })
})

describe('the four layouts', () => {
  const now = new Date(2025, 2, 7, 10, 0)

  it('Toggl: project, description, start date and time, duration; an empty project is "Imported"', () => {
    const rows = parseCsvRows(
      [
        'User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,End time,Duration,Tags',
        'ann,a@x,Acme,Website,,"Fix header, footer",Yes,25/12/2024,1:05 PM,25/12/2024,2:35 PM,01:30:00,',
        'ann,a@x,,,,Call,No,,09:15,,,0:45,',
      ].join('\n'),
    )
    expect(fileDateOrder(rows, 'toggl')).toBe(DAY_FIRST)
    expect(parseTogglCsv(rows, DAY_FIRST, now)).toEqual([
      { project: 'Website', description: 'Fix header, footer', start_time: '2024-12-25T13:05:00', duration: 5400 },
      { project: 'Imported', description: 'Call', start_time: '2025-03-07T09:15:00', duration: 2700 },
    ])
  })

  it.each([
    ['Duration (decimal)', 'Duration (decimal)', '1.25', 4500],
    ['Duration (h)', 'Duration (h)', '1:15:00', 4500],
    ['Duration', 'Duration', '0:30', 1800],
    ['a decimal that is not a number', 'Duration (decimal)', 'n/a', 0],
    ['no duration column', 'Amount', '12', 0],
  ])('Clockify with %s', (_name, column, cell, seconds) => {
    const rows = parseCsvRows(`Project,Client,Description,Start Date,Start Time,${column}\nApp,Acme,Design,03/04/2024,08:00,${cell}`)
    expect(fileDateOrder(rows, 'clockify')).toBeNull()
    expect(parseClockifyCsv(rows, MONTH_FIRST, now)).toEqual([
      { project: 'App', description: 'Design', start_time: '2024-03-04T08:00:00', duration: seconds },
    ])
  })

  it('Clockify takes the first non-empty of its duration columns', () => {
    const rows = parseCsvRows('Project,Start Date,Duration (h),Duration (decimal)\nApp,2024-03-04,1:00:00,\nApp,2024-03-04,1:00:00,0.5')
    expect(parseClockifyCsv(rows, MONTH_FIRST, now).map((r) => r.duration)).toEqual([3600, 1800])
  })

  it('Harvest: the project and hours columns by their exact names, notes, the date at midnight', () => {
    const rows = parseCsvRows(
      'Date,Client,Project,Project Code,Task,Notes,Hours,Hours Rounded\n7.3.24,Acme,Website,WEB,Dev,Layout,1.5,2\n2024-03-08,Acme,,WEB,Dev,,,2',
    )
    expect(parseHarvestCsv(rows, DAY_FIRST, now)).toEqual([
      { project: 'Website', description: 'Layout', start_time: '2024-03-07T00:00:00', duration: 5400 },
      { project: 'Imported', description: '', start_time: '2024-03-08T00:00:00', duration: 0 },
    ])
  })

  it('Generic: fixed places, the start as written or the current instant', () => {
    const rows = parseCsvRows('Whatever,Names,Are,Here\nWebsite,Layout,2025-03-07T09:00:00Z,1:30\n,,,2')
    expect(parseGenericCsv(rows, MONTH_FIRST, now)).toEqual([
      { project: 'Website', description: 'Layout', start_time: '2025-03-07T09:00:00Z', duration: 5400 },
      { project: 'Imported', description: '', start_time: now.toISOString(), duration: 7200 },
    ])
  })

  it('a header-only file gives no rows', () => {
    const rows = parseCsvRows('Project,Description,Start date,Start time,Duration\n')
    for (const parse of [parseTogglCsv, parseClockifyCsv, parseHarvestCsv, parseGenericCsv]) expect(parse(rows, MONTH_FIRST, now)).toEqual([])
  })
})

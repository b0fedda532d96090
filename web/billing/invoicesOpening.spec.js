// The Invoices screen's opening reads: taken from the reads sent ahead when
// they are fresh, sent again when they are not, and the recurring generation
// (it makes invoices and toasts) sent once whichever way.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia } from '@/kit/testing/frame.js'
import { READ_AHEAD_KEPT_MS } from '@/kit/readAhead.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { GENERATION_AHEAD_KEPT_MS, openingReads, readInvoicesScreenAhead } from './invoicesOpening.js'

vi.mock('@/kit/bridge.js', () => import('@/kit/testing/fakeBridge.js'))

const READS = ['get_invoices', 'get_clients', 'get_projects', 'get_settings', 'get_invoice_templates']
const commands = () => fakeBridge.names((n) => !n.startsWith('plugin:'))
const skipped = 'Recurring invoice 3 (C, due 2024-03-20) skipped: its line_items_json is not a list of invoice lines'

beforeEach(() => {
  fakeBridge.reset()
  freshPinia()
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date(2024, 2, 20, 10, 0))
  vi.spyOn(console, 'error').mockImplementation(() => {})
  fakeBridge.answers({ get_invoices: [], get_clients: [], get_projects: [], get_settings: {}, get_invoice_templates: [] })
  fakeBridge.fail('check_recurring_invoices', skipped)
})
afterEach(() => vi.useRealTimers())

describe('the opening reads', () => {
  const check = 'check_recurring_invoices'
  it.each([
    // A generation's refusal reads the list again (each last get_invoices).
    ['taken while fresh', 0, [...READS, check, 'get_invoices'], 1],
    ['sent again once stale, without a second generation', READ_AHEAD_KEPT_MS + 1, [...READS, check, ...READS, 'get_invoices'], 1],
    // A navigation given up never opened the screen: a much later opening checks anew.
    [
      'generated again when the screen opens long after',
      GENERATION_AHEAD_KEPT_MS + 1,
      [...READS, check, ...READS, check, 'get_invoices', 'get_invoices'],
      2,
    ],
  ])('read ahead and %s', async (_, later, sent, generations) => {
    readInvoicesScreenAhead()
    vi.setSystemTime(Date.now() + later)
    const { reads, recurring } = openingReads()
    await reads
    await recurring
    expect(commands()).toEqual(sent)
    expect(useToastStore().toasts.map((t) => t.message)).toEqual(Array(generations).fill(skipped))
    // The next opening without reads ahead generates again.
    await openingReads().recurring
    expect(commands().filter((n) => n === 'check_recurring_invoices')).toHaveLength(generations + 1)
  })

  it('takes no generation sent ahead on the day before', async () => {
    vi.setSystemTime(new Date(2024, 2, 20, 23, 59, 50))
    readInvoicesScreenAhead()
    vi.setSystemTime(new Date(2024, 2, 21, 0, 0, 5))
    await openingReads().recurring
    expect(fakeBridge.argsOf('check_recurring_invoices').map((a) => a.today)).toEqual(['2024-03-20', '2024-03-21'])
  })
})

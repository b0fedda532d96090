// The Invoices screen's opening reads: taken from the reads sent ahead when
// they are fresh, sent again when they are not, and the recurring generation
// (it makes invoices and toasts) sent once whichever way.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/kit/testing/fakeBridge.js'
import { freshPinia } from '@/kit/testing/frame.js'
import { READ_AHEAD_KEPT_MS } from '@/kit/readAhead.js'
import { useToastStore } from '@/kit/stores/toast.js'
import { openingReads, readInvoicesScreenAhead } from './invoicesOpening.js'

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
  it.each([
    // The generation's refusal reads the list again (its last get_invoices).
    ['taken while fresh', 0, [...READS, 'check_recurring_invoices', 'get_invoices']],
    ['sent again once stale, without a second generation', READ_AHEAD_KEPT_MS + 1, [...READS, 'check_recurring_invoices', ...READS, 'get_invoices']],
  ])('read ahead and %s', async (_, later, sent) => {
    readInvoicesScreenAhead()
    vi.setSystemTime(Date.now() + later)
    const { reads, recurring } = openingReads()
    await reads
    await recurring
    expect(commands()).toEqual(sent)
    expect(useToastStore().toasts.map((t) => t.message)).toEqual([skipped])
    // The next opening without reads ahead generates again.
    await openingReads().recurring
    expect(commands().filter((n) => n === 'check_recurring_invoices')).toHaveLength(2)
  })
})

// What the Invoices screen reads when it opens: the invoices, clients,
// projects, settings and the design catalogue together, then the recurring
// generation. They may be read while the screen before it leaves (the route's
// beforeEnter); the screen then takes them instead of reading again.
import { createReadAhead } from '../kit/readAhead.js'
import { useSettingsStore } from '../kit/stores/settings.js'
import { useClientsStore } from '../clients/stores/clients.js'
import { useProjectsStore } from '../clients/stores/projects.js'
import { useInvoicesStore } from './stores/invoices.js'

const ahead = createReadAhead()

// How long the recurring generation sent ahead may be taken: far longer than
// the reads beside it, for a busy machine's slow opening, yet not for ever (a
// navigation given up never opens the screen, and a later opening checks anew).
export const GENERATION_AHEAD_KEPT_MS = 60000

// The recurring generation sent ahead, with when and for which day. It makes
// invoices and says so in a toast, so the screen takes it even when the reads
// beside it were sent too long ago to be used, instead of generating again.
let generationAhead = null

// The five reads, together.
function sendReads() {
  const store = useInvoicesStore()
  return Promise.all([
    store.fetchInvoices(),
    useClientsStore().fetchClients(),
    useProjectsStore().fetchProjects(),
    useSettingsStore().fetchSettings(),
    store.loadInvoiceTemplates(),
  ])
}

// Sends the opening reads: the five together, and the recurring generation
// right behind them without waiting for their answers (the program answers
// calls one after the other, in the order sent, so it still runs after them).
// Answers { reads, recurring }: the five's settling, and the generation's
// answer (the new invoices' ids) or failure.
function sendOpeningReads(now) {
  const reads = sendReads()
  const recurring = useInvoicesStore().generateRecurringInvoices(now)
  recurring.catch(() => {})
  return { reads, recurring }
}

export function readInvoicesScreenAhead(now = new Date()) {
  const { recurring } = ahead.send('opening', () => sendOpeningReads(now))
  generationAhead = { recurring, at: now.getTime(), day: now.toDateString() }
}

// The opening reads: the ones read ahead (each taken once), else sent now,
// with the generation sent ahead if it is recent and for the same day.
export function openingReads(now = new Date()) {
  const taken = ahead.take('opening')
  const sent = generationAhead
  generationAhead = null
  if (taken) return taken
  const recent = sent && now.getTime() - sent.at <= GENERATION_AHEAD_KEPT_MS && now.toDateString() === sent.day
  return recent ? { reads: sendReads(), recurring: sent.recurring } : sendOpeningReads(now)
}

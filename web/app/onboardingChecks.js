// The reads that tick the getting-started checklist's steps from the data:
// each domain's own store reads its records, in this order.
import { useClientsStore } from '../clients/stores/clients.js'
import { useProjectsStore } from '../clients/stores/projects.js'
import { useEntriesStore } from '../tracking/stores/entries.js'
import { useInvoicesStore } from '../billing/stores/invoices.js'

export function installOnboardingChecks(onboarding) {
  onboarding.setDataChecks([
    ['create_client', () => useClientsStore().storedClients()],
    ['create_project', () => useProjectsStore().storedProjects()],
    ['track_entry', () => useEntriesStore().entriesBetween(null, null)],
    ['create_invoice', () => useInvoicesStore().storedInvoices()],
  ])
}

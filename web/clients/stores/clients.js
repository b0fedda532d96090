// The client list of the page, and the client commands behind it.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { reportError, reportRefusal } from '../../kit/reportError.js'
import { dataChanged } from '../../kit/dataChanges.js'

// The optional texts of a client, in the order of the client form.
const CLIENT_TEXTS = ['email', 'phone', 'address', 'company', 'tax_id', 'payment_terms', 'notes', 'currency']

// A client as the client form holds it: an empty name and no optional text,
// with `values` laid over them.
export function newClient(values = {}) {
  const client = {}
  if (values.id != null) client.id = values.id
  client.name = values.name ?? ''
  for (const key of CLIENT_TEXTS) client[key] = values[key] ?? undefined
  return client
}

// The client as sent: optional texts left empty are left out.
export function clientForSaving(client) {
  const record = {}
  for (const [key, value] of Object.entries(client)) {
    if (key !== 'name' && (value === '' || value == null)) continue
    record[key] = value
  }
  return record
}

// What a client delete takes along, as the delete dialog lists it.
export const clientImpacts = (counts) => [
  { label: 'Projects', count: Number(counts.projects ?? 0) },
  { label: 'Invoices', count: Number(counts.invoices ?? 0) },
  { label: 'Expenses', count: Number(counts.expenses ?? 0) },
]

export const useClientsStore = defineStore('clients', () => {
  const clients = ref([])
  const loading = ref(false)

  // Replaces the list with every client; resolves to true on success.
  async function fetchClients() {
    loading.value = true
    try {
      const result = await invoke('get_clients')
      clients.value = Array.isArray(result) ? result : []
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch clients', fetchClients)
      return false
    } finally {
      loading.value = false
    }
  }

  // Every stored client, kept nowhere. Rejects with the error text.
  async function storedClients() {
    const result = await invoke('get_clients')
    return Array.isArray(result) ? result : []
  }

  // Stores a new client and appends it to the list; answers its id, or null.
  async function createClient(client) {
    try {
      const id = Number(await invoke('create_client', { client }))
      clients.value.push({ ...client, id })
      return id
    } catch (error) {
      reportRefusal(error, 'Failed to create client')
      return null
    }
  }

  // Stores a changed client and puts it in place of the listed one.
  async function updateClient(client) {
    try {
      await invoke('update_client', { client })
      const index = clients.value.findIndex((c) => c.id === client.id)
      if (index >= 0) clients.value[index] = { ...client }
      return true
    } catch (error) {
      reportRefusal(error, 'Failed to update client')
      return false
    }
  }

  // Deletes a client with everything that hangs on it.
  async function deleteClient(id) {
    try {
      await invoke('delete_client', { id })
      clients.value = clients.value.filter((c) => c.id !== id)
      await dataChanged('client')
      return true
    } catch (error) {
      reportError(error, 'Failed to delete client')
      return false
    }
  }

  // The counts of what a client delete takes with it ({expenses, invoices,
  // projects}), or null when they could not be counted.
  async function getClientDependents(clientId) {
    try {
      return await invoke('get_client_dependents', { clientId })
    } catch (error) {
      reportError(error, 'Failed to check client dependencies')
      return null
    }
  }

  // Saves the client of the client form: updated when it has an id, else
  // created. Answers whether it was saved.
  async function saveClient(client) {
    const record = clientForSaving(client)
    return record.id != null ? updateClient(record) : (await createClient(record)) != null
  }

  // The client with an id, or undefined.
  function clientById(id) {
    return id == null ? undefined : clients.value.find((c) => c.id === id)
  }

  return {
    clients,
    loading,
    fetchClients,
    storedClients,
    createClient,
    updateClient,
    saveClient,
    deleteClient,
    getClientDependents,
    clientById,
  }
})

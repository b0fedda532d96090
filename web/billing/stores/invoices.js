// The invoice list shared by the page, and the overdue check of start-up.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { reportError } from '../../kit/reportError.js'
import { localDate } from '../../kit/dates.js'

export const useInvoicesStore = defineStore('invoices', () => {
  const invoices = ref([])
  const loading = ref(false)

  // How many listed invoices are overdue (the navigation rail's badge).
  const overdueCount = computed(() => invoices.value.filter((i) => i.status === 'overdue').length)

  // Replaces the list with every invoice; resolves to true on success.
  async function fetchInvoices() {
    loading.value = true
    try {
      const result = await invoke('get_invoices')
      invoices.value = Array.isArray(result) ? result : []
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch invoices', fetchInvoices)
      return false
    } finally {
      loading.value = false
    }
  }

  // Marks sent invoices whose due date has passed as overdue; answers how many
  // changed, 0 when the check failed.
  async function checkOverdue(now = new Date()) {
    try {
      const count = await invoke('check_overdue_invoices', { today: localDate(now) })
      const changed = Number.isInteger(count) ? count : 0
      if (changed > 0) await fetchInvoices()
      return changed
    } catch (error) {
      console.error('Failed to check overdue invoices:', error)
      return 0
    }
  }

  return { invoices, loading, overdueCount, fetchInvoices, checkOverdue }
})

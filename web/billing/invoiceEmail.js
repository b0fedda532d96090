// The e-mail draft of an invoice as a mailto link: the subject "Invoice
// {number}" and a short body, each percent-encoded; the address is encoded
// too, so that a "?" or "&" in it can add no header field of its own.
import { formatCurrency } from '../kit/format/index.js'

// The body's lines: greeting, the invoice and its total, the due date when
// there is one (as stored), thanks, and the business's name.
export function invoiceEmailBody(invoice, clientName, businessName) {
  const due = invoice.due_date ? `Payment is due by ${invoice.due_date}.\n\n` : ''
  return (
    `Hi ${clientName},\n\n` +
    `Please find attached invoice ${invoice.invoice_number} for ${formatCurrency(invoice.total)}.\n\n` +
    due +
    `Thank you for your business.\n\n${businessName ?? ''}`
  )
}

export function invoiceMailto(invoice, client, businessName) {
  const address = encodeURIComponent(String(client.email).trim()).replaceAll('%40', '@')
  const subject = encodeURIComponent(`Invoice ${invoice.invoice_number}`)
  const body = encodeURIComponent(invoiceEmailBody(invoice, client.name, businessName))
  return `mailto:${address}?subject=${subject}&body=${body}`
}

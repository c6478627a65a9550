-- One D record per customer invoiced in the three months up to the period's
-- end (sale lines of Q_LinhasPeriodo, cancelled invoices included, of a
-- company with sales parameters), from its latest invoice: the order team's
-- manager and supervisor (each standing in for the other when missing, the
-- order's representative when the order has no team) and the order's
-- representative. A field without a value (a representative without a
-- name) is written as blanks of its width, so every record has its 229
-- characters.
select 'D' tipo_registro,
       nvl(rpad(substr(t.cnpj_empresa, 1, 14), 14, ' '), rpad(' ', 14, ' ')) cnpj_empresa,
       nvl(rpad(substr(t.cnpj_cliente, 1, 18), 18, ' '), rpad(' ', 18, ' ')) cnpj_cliente,
       nvl(rpad(substr(t.codigo_gerente, 1, 13), 13, ' '), rpad(' ', 13, ' ')) codigo_gerente,
       nvl(rpad(substr(t.nome_gerente, 1, 50), 50, ' '), rpad(' ', 50, ' ')) nome_gerente,
       nvl(rpad(substr(t.codigo_supervisor, 1, 13), 13, ' '), rpad(' ', 13, ' ')) codigo_supervisor,
       nvl(rpad(substr(t.nome_supervisor, 1, 50), 50, ' '), rpad(' ', 50, ' ')) nome_supervisor,
       nvl(rpad(substr(t.codigo_representante, 1, 20), 20, ' '), rpad(' ', 20, ' ')) codigo_representante,
       nvl(rpad(substr(t.nome_representante, 1, 50), 50, ' '), rpad(' ', 50, ' ')) nome_representante
  from (select (select orbex.so_numero(e.cgc)
                  from orbex_ven.integracao_neogrid i
                  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
                 where i.id_integracao_neogrid = :id_integracao_neogrid) cnpj_empresa,
               orbex.so_numero(c.cgc) cnpj_cliente,
               c.codigo_cliente codigo_cliente,
               l.data_emissao data_emissao,
               nvl(nvl(equipe_venda.codigo_gerente, equipe_venda.codigo_supervisor), r.codigo_representante) codigo_gerente,
               nvl(nvl(equipe_venda.nome_gerente, equipe_venda.nome_supervisor), r.razao_social) nome_gerente,
               nvl(nvl(equipe_venda.codigo_supervisor, equipe_venda.codigo_gerente), r.codigo_representante) codigo_supervisor,
               nvl(nvl(equipe_venda.nome_supervisor, equipe_venda.nome_gerente), r.razao_social) nome_supervisor,
               r.codigo_representante codigo_representante,
               r.razao_social nome_representante,
               -- the latest day's invoice with the highest key; partitioned by
               -- the line's customer key, not the customer table's: a window on
               -- the latter lets a planner walk every customer and search the
               -- period's lines for each
               row_number() over (partition by l.codigo_cliente
                                  order by l.codigo_cliente, l.data_emissao desc, l.id_nota_fiscal desc) ultima_venda
          from linha_periodo_neogrid l
          join orbex_fin.cliente c on c.codigo_cliente = l.codigo_cliente
          join orbex_ven.entidade et on et.id_entidade = c.id_entidade
          join orbex_fin.representante r on r.codigo_representante = l.codigo_representante
          -- Per sales team, its manager and its supervisor: the member of the
          -- type with the lowest code.
          left join (select m.id_equipe_venda,
                            max(case when m.tipo_agente = 'G' then m.codigo_representante end) codigo_gerente,
                            max(case when m.tipo_agente = 'G' then m.razao_social end) nome_gerente,
                            max(case when m.tipo_agente = 'S' then m.codigo_representante end) codigo_supervisor,
                            max(case when m.tipo_agente = 'S' then m.razao_social end) nome_supervisor
                       from (select mb.id_equipe_venda id_equipe_venda,
                                    ra.tipo_agente tipo_agente,
                                    ra.codigo_representante codigo_representante,
                                    ra.razao_social razao_social,
                                    row_number() over (partition by mb.id_equipe_venda, ra.tipo_agente
                                                       order by ra.codigo_representante) ordem
                               from orbex_ven.equipe_venda_membro mb
                               join orbex_fin.representante ra on ra.codigo_representante = mb.codigo_representante
                              where ra.tipo_agente in ('G', 'S')) m
                      where m.ordem = 1
                      group by m.id_equipe_venda) equipe_venda on equipe_venda.id_equipe_venda = l.id_equipe_venda
         where l.id_integracao_neogrid = :id_integracao_neogrid
           and l.ramo = 'V'
           and l.tem_parametros = 1
           and l.data_emissao >= add_months(:data_final, -3) and l.data_emissao < add_days(:data_final, 1)) t
 where t.ultima_venda = 1
 order by t.codigo_cliente, t.data_emissao
